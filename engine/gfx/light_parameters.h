#pragma once
// One light as the graphics device takes it: the light description that the
// scene's lights key over their frames and the engine's default lights use.
//
// Record, in the order the values appear (every value tagged):
//   long   type
//   vec4   diffuse, specular, ambient   (four floats each)
//   vec3   position, direction          (three floats each)
//   float  range, falloff, attenuation0, attenuation1, attenuation2, theta, phi
#include "core/math/vector.h"

#include <cstdint>

namespace tarvik {

class Archive;

// Light types of the device.
enum LightType : int32_t {
    LightTypePoint = 1,
    LightTypeSpot = 2,
    LightTypeDirectional = 3,
};

struct LightParameters {
    int32_t type = LightTypePoint;
    Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vec3 position;
    Vec3 direction;
    float range = 1.8446743e19f; // the square root of the largest float
    float falloff = 0.0f;
    float attenuation0 = 1.0f;
    float attenuation1 = 1.0f / 3500.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;

    void Save(Archive& archive) const;
    void Load(Archive& archive, float version);

    bool operator==(const LightParameters& other) const = default;
};

// a * (1 - t) + b * t for every colour, both vectors and the seven floats; the type is a's.
LightParameters Interpolate(const LightParameters& a, const LightParameters& b, float t);

} // namespace tarvik
