#pragma once
// The keyframe track of an animated tri-mesh item: position keys and rotation
// keys, each list in the order read (frames are expected to rise; the track
// never sorts).
//
// Record, in the order the values appear:
//   long N, then N times: long frame, float x, float y, float z
//   long M, then M times: long frame, 9 floats of the rotation row by row,
//                         float scale (files above 2.289; older ones give 1.0)
#include "core/math/matrix.h"

#include <vector>

namespace tarvik {

class Archive;

class AnimationKey {
public:
    virtual ~AnimationKey() = default;
    virtual void Load(Archive& archive, float version) = 0;
    virtual void Save(Archive& archive) const = 0;

    uint32_t frame = 0;
};

class PositionKey : public AnimationKey {
public:
    void Load(Archive& archive, float version) override;
    void Save(Archive& archive) const override;

    Vec3 position;
};

class RotationKey : public AnimationKey {
public:
    void Load(Archive& archive, float version) override;
    void Save(Archive& archive) const override;
    // Stores both; a rotation with a negative determinant is mirrored.
    void Set(const Matrix3& newRotation, float newScale);

    Matrix3 rotation;
    float scale = 1.0f;
    bool mirrored = false;
};

class KeyframeTrack {
public:
    void Load(Archive& archive, float version);
    void Save(Archive& archive) const;
    uint32_t FirstFrame() const;
    uint32_t LastFrame() const;
    // Writes the track's translation and rotation at frame into transform; a
    // list with fewer than two keys leaves its part untouched.
    void Apply(uint32_t frame, Matrix4& transform) const;

    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
};

} // namespace tarvik
