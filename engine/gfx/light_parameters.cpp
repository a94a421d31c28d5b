/*
 * Stores a light in an archive, reads it back, and blends two lights into a third. Save and Load
 * pass through the fields in the same order, so a change to one must be matched in the other and
 * alters the record layout.
 */
#include "engine/gfx/light_parameters.h"

#include "core/archive/archive.h"

namespace tarvik {

void LightParameters::Save(Archive& archive) const
{
    archive.WriteLong(type);
    diffuse.Save(archive);
    specular.Save(archive);
    ambient.Save(archive);
    position.Save(archive);
    direction.Save(archive);
    for (float value : {range, falloff, attenuation0, attenuation1, attenuation2, theta, phi})
        archive.WriteFloat(value);
}

void LightParameters::Load(Archive& archive, float)
{
    // The version argument is not consulted: every record is read with this one layout.
    type = archive.ReadLong();
    diffuse.Load(archive);
    specular.Load(archive);
    ambient.Load(archive);
    position.Load(archive);
    direction.Load(archive);
    for (float* value : {&range, &falloff, &attenuation0, &attenuation1, &attenuation2, &theta, &phi})
        *value = archive.ReadFloat();
}

LightParameters Interpolate(const LightParameters& a, const LightParameters& b, float t)
{
    // t is not clamped, so values outside 0 to 1 extrapolate. Ranges of 10 and 20 at t = 0.25 give
    // 10 * 0.75 + 20 * 0.25 = 12.5.
    const float s = 1.0f - t;
    const auto mix = [s, t](float x, float y) { return x * s + y * t; };
    const auto mix4 = [&mix](const Vec4& x, const Vec4& y) {
        return Vec4(mix(x.x, y.x), mix(x.y, y.y), mix(x.z, y.z), mix(x.w, y.w));
    };
    const auto mix3 = [&mix](const Vec3& x, const Vec3& y) { return Vec3(mix(x.x, y.x), mix(x.y, y.y), mix(x.z, y.z)); };
    LightParameters out;
    // A type cannot be blended: halfway between point (1) and directional (3) would be spot (2).
    out.type = a.type;
    out.diffuse = mix4(a.diffuse, b.diffuse);
    out.specular = mix4(a.specular, b.specular);
    out.ambient = mix4(a.ambient, b.ambient);
    out.position = mix3(a.position, b.position);
    // The blend is not normalised: (1, 0, 0) and (0, 1, 0) at t = 0.5 give (0.5, 0.5, 0).
    out.direction = mix3(a.direction, b.direction);
    out.range = mix(a.range, b.range);
    out.falloff = mix(a.falloff, b.falloff);
    out.attenuation0 = mix(a.attenuation0, b.attenuation0);
    out.attenuation1 = mix(a.attenuation1, b.attenuation1);
    out.attenuation2 = mix(a.attenuation2, b.attenuation2);
    out.theta = mix(a.theta, b.theta);
    out.phi = mix(a.phi, b.phi);
    return out;
}

} // namespace tarvik
