/*
 * Keeps the engine-wide state that back ends share: the live factory pointer, the default lights
 * and the texture-size ceiling. Constructing a factory rewrites the lights. PostStart needs the
 * factory pointer set beforehand to get its own texture, and then fits the ceiling to the device.
 */
#include "engine/gfx/object_factory.h"

#include "engine/gfx/sound.h"
#include "engine/gfx/texture.h"

#include <algorithm>

namespace tarvik {

ObjectFactory* TheObjectFactory = nullptr;

namespace {
int textureSizeCeiling = 512;
} // namespace

ObjectFactory::ObjectFactory(GFX* owner, InstanceHandle instance) : instance(instance), owner(owner)
{
    FillDefaultLights(GetDefaultLights());
}

ObjectFactory::~ObjectFactory() = default;

GFX::GFX() = default;

GFX::~GFX() = default;

int GFX::PostStart()
{
    if (TheObjectFactory)
        ownTexture = TheObjectFactory->CreateTexture();
    int width = -1, height = -1;
    GetMaxTextureSize(width, height);
    // Limits of 2048 by 256 give an edge of 256 and lower the ceiling from 512; 4096 by 4096
    // leaves it at 512.
    const int edge = std::min(width, height);
    // A device that has not told its limits (-1) lowers nothing: a ceiling of
    // no pixels would leave every texture without an edge.
    if (edge > 0 && edge < GetTextureSizeCeiling())
        SetTextureSizeCeiling(edge);
    return edge;
}

DefaultLights& GetDefaultLights()
{
    // Built on the first call, so a factory constructed during static initialisation already finds
    // it.
    static DefaultLights lights;
    return lights;
}

void FillDefaultLights(DefaultLights& lights)
{
    LightParameters& sun = lights.directional;
    // Resetting first returns the fields not set below to their defaults, whatever was changed
    // since the last fill.
    sun = LightParameters();
    sun.type = LightTypeDirectional;
    sun.diffuse = {0.1f, 0.1f, 0.1f, 1.0f};
    sun.specular = {0.0f, 0.0f, 0.0f, 1.0f};
    sun.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    sun.direction = {1.0f, 1.0f, 1.0f};

    static constexpr Vec3 positions[4] = {
        {2315.0f, -4964.0f, 11747.0f},
        {-11746.0f, -5477.0f, 1.0804400f},
        {-2316.0f, 4963.0f, -11747.0f},
        {11746.0f, 5478.0f, -2.1708901f},
    };
    for (int i = 0; i < 4; ++i) {
        LightParameters& light = lights.points[i];
        light = LightParameters();
        light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
        light.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
        light.attenuation1 = 5.01494e-05f;
        light.position = positions[i];
    }
}

int GetTextureSizeCeiling()
{
    return textureSizeCeiling;
}

void SetTextureSizeCeiling(int edge)
{
    textureSizeCeiling = edge;
}

} // namespace tarvik
