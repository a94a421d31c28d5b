#include "engine/scene/keyframe_track.h"

#include "core/archive/archive.h"
#include "engine/scene/version_gate.h"

#include <algorithm>

namespace tarvik {

void PositionKey::Load(Archive& archive, float)
{
    frame = static_cast<uint32_t>(archive.ReadLong());
    position.x = archive.ReadFloat();
    position.y = archive.ReadFloat();
    position.z = archive.ReadFloat();
}

void PositionKey::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(frame));
    archive.WriteFloat(position.x);
    archive.WriteFloat(position.y);
    archive.WriteFloat(position.z);
}

void RotationKey::Load(Archive& archive, float version)
{
    frame = static_cast<uint32_t>(archive.ReadLong());
    Matrix3 r(false);
    for (auto& row : r.m) {
        for (float& value : row)
            value = archive.ReadFloat();
    }
    const float s = VersionAbove(version, 2.289) ? archive.ReadFloat() : 1.0f;
    Set(r, s);
}

void RotationKey::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(frame));
    for (const auto& row : rotation.m) {
        for (const float value : row)
            archive.WriteFloat(value);
    }
    archive.WriteFloat(scale);
}

void RotationKey::Set(const Matrix3& newRotation, float newScale)
{
    rotation = newRotation;
    scale = newScale;
    mirrored = rotation.Determinant() < 0.0f;
}

namespace {

// Appends keys one at a time while the archive holds data, so a hostile count
// allocates nothing beyond what the file really carries.
template <class Key>
void ReadKeys(Archive& archive, float version, std::vector<Key>& keys)
{
    keys.clear();
    const int32_t count = archive.ReadLong();
    for (int32_t i = 0; i < count && archive.Good(); ++i) {
        Key key;
        key.Load(archive, version);
        if (!archive.Good())
            break;
        keys.push_back(key);
    }
}

template <class Key>
std::size_t FindSegment(const std::vector<Key>& keys, uint32_t t)
{
    const std::size_t n = keys.size();
    if (n == 2)
        return 0;
    const std::size_t m = (n - 1) / 2;
    std::size_t lo = 0, hi = m;
    if (t >= keys[m].frame) {
        lo = m;
        hi = n - 1;
    }
    while (hi - lo >= 2) {
        const std::size_t mid = (lo + hi) / 2;
        if (t < keys[mid].frame)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// The clamped frame, its segment and the fraction along it. Keys of equal
// frames would divide by zero; such a segment takes its first key.
template <class Key>
std::size_t Locate(const std::vector<Key>& keys, uint32_t frame, float& f)
{
    const uint32_t t = std::clamp(frame, keys.front().frame, std::max(keys.front().frame, keys.back().frame));
    const std::size_t s = FindSegment(keys, t);
    const uint32_t a = keys[s].frame, b = keys[s + 1].frame;
    f = b > a ? static_cast<float>(t - a) / static_cast<float>(b - a) : 0.0f;
    return s;
}

Matrix3 SwapYZ()
{
    Matrix3 m(false);
    m.Set(1, 0, 0, 0, 0, 1, 0, 1, 0);
    return m;
}

} // namespace

void KeyframeTrack::Load(Archive& archive, float version)
{
    ReadKeys(archive, version, positions);
    ReadKeys(archive, version, rotations);
}

void KeyframeTrack::Save(Archive& archive) const
{
    archive.WriteLong(static_cast<int32_t>(positions.size()));
    for (const PositionKey& key : positions)
        key.Save(archive);
    archive.WriteLong(static_cast<int32_t>(rotations.size()));
    for (const RotationKey& key : rotations)
        key.Save(archive);
}

// A track without rotation keys starts at 0 whatever its position keys say,
// and one without position keys counts 0 for them: the frame ranges of stored
// animations were taken so.
uint32_t KeyframeTrack::FirstFrame() const
{
    if (rotations.empty())
        return 0;
    const uint32_t position = positions.empty() ? 0 : positions.front().frame;
    return std::min(rotations.front().frame, position);
}

uint32_t KeyframeTrack::LastFrame() const
{
    uint32_t last = positions.empty() ? 0 : positions.back().frame;
    if (!rotations.empty())
        last = std::max(last, rotations.back().frame);
    return last;
}

void KeyframeTrack::Apply(uint32_t frame, Matrix4& transform) const
{
    if (positions.size() >= 2) {
        float f = 0.0f;
        const std::size_t s = Locate(positions, frame, f);
        const Vec3 p = positions[s].position * (1.0f - f) + positions[s + 1].position * f;
        transform.m[3][0] = p.x;
        transform.m[3][1] = p.y;
        transform.m[3][2] = p.z;
    }
    if (rotations.size() >= 2) {
        float f = 0.0f;
        const std::size_t s = Locate(rotations, frame, f);
        const RotationKey& a = rotations[s];
        const RotationKey& b = rotations[s + 1];
        // A mirrored key has no quaternion; both are taken through the frame
        // with y and z swapped, which turns the mirror into a rotation.
        const Matrix3 m = a.mirrored || b.mirrored ? SwapYZ() : Matrix3();
        const Vec4 qa = (a.rotation * m).ToQuaternion();
        const Vec4 qb = (b.rotation * m).ToQuaternion();
        Matrix3 r = Matrix3().FromQuaternion(Quaternion::Slerp(qa, qb, f)) * m;
        r.Scale((1.0f - f) * a.scale + f * b.scale);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                transform.m[i][j] = r.m[i][j];
        }
    }
}

} // namespace tarvik
