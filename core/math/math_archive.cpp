// Save and load of the geometric values: each value is a list of tagged floats
// (and, for polygons and boxes, longs) inside its owner's record.
#include "core/archive/archive.h"
#include "core/math/closed_polygon.h"
#include "core/math/oriented_box.h"

namespace tarvik {

void Vec2::Save(Archive& archive) const
{
    archive.Write(x);
    archive.Write(y);
}

void Vec2::Load(Archive& archive)
{
    archive.ReadFloat(x);
    archive.ReadFloat(y);
}

void Vec3::Save(Archive& archive) const
{
    archive.Write(x);
    archive.Write(y);
    archive.Write(z);
}

void Vec3::Load(Archive& archive)
{
    archive.ReadFloat(x);
    archive.ReadFloat(y);
    archive.ReadFloat(z);
}

void Vec4::Save(Archive& archive) const
{
    archive.Write(x);
    archive.Write(y);
    archive.Write(z);
    archive.Write(w);
}

void Vec4::Load(Archive& archive)
{
    archive.ReadFloat(x);
    archive.ReadFloat(y);
    archive.ReadFloat(z);
    archive.ReadFloat(w);
}

void Matrix4::Save(Archive& archive) const
{
    for (const auto& row : m)
        for (float e : row)
            archive.Write(e);
}

void Matrix4::Load(Archive& archive)
{
    for (auto& row : m)
        for (float& e : row)
            archive.ReadFloat(e);
}

void Matrix3::Save(Archive& archive) const
{
    for (const auto& row : m)
        for (float e : row)
            archive.Write(e);
}

void Matrix3::Load(Archive& archive)
{
    for (auto& row : m)
        for (float& e : row)
            archive.ReadFloat(e);
}

void ClosedPolygon::Save(Archive& archive) const
{
    archive.Write(static_cast<int32_t>(points.size()));
    for (const Vec2& p : points) {
        archive.Write(p.x);
        archive.Write(p.y);
    }
}

void ClosedPolygon::Load(Archive& archive, float /*version*/)
{
    // The count comes from the file: points are read one by one rather than
    // allocated up front, so a damaged count stops at the end of the data.
    const int32_t count = archive.ReadLong();
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    if (points.size() > wanted)
        points.resize(wanted);
    for (size_t i = 0; i < wanted; ++i) {
        Vec2 p = i < points.size() ? points[i] : Vec2();
        const bool read = archive.ReadFloat(p.x) != 0 && archive.ReadFloat(p.y) != 0;
        if (i < points.size())
            points[i] = p;
        else
            points.push_back(p);
        if (!read)
            break;
    }
}

void ClosedPolygon3D::Save(Archive& archive) const
{
    ClosedPolygon::Save(archive);
    archive.Write(height);
}

void ClosedPolygon3D::Load(Archive& archive, float version)
{
    ClosedPolygon::Load(archive, version);
    archive.ReadFloat(height);
}

void OrientedBox::Save(Archive& archive) const
{
    transform.Save(archive);
    halfSize.Save(archive);
    archive.Write(static_cast<int32_t>(valid ? 1 : 0));
}

void OrientedBox::Load(Archive& archive, float /*version*/)
{
    transform.Load(archive);
    halfSize.Load(archive);
    valid = archive.ReadLong() == 1;
}

} // namespace tarvik
