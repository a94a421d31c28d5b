/*
 * Builds stacks of polygon rings for five basic shapes and puts such a stack into a poly object.
 * PrimitiveRingsFor picks a builder by the kind number, the builder returns its rings by value
 * with their texture, tesselation and smoothing settings, and ApplyPrimitive copies the result
 * into the object and refreshes it. The box and the cylinder space their rings in whole units, the
 * cone reshapes a finished cylinder, and the pyramid and rounded cylinder add up float steps.
 */
#include "world/editor/primitives.h"

#include "core/base/float_to_int.h"
#include "world/model/portal_poly_object.h"

#include <algorithm>

namespace tarvik {

namespace {

// Heights and fractions are accumulated step by step in single precision,
// as the rings have always been laid out.
std::vector<float> AccumulatedSteps(int count, float start, float step)
{
    // Entry k is the start after k additions, so its rounding may differ in the last bits from
    // start + k * step.
    std::vector<float> out;
    float value = start;
    for (int i = 0; i < count; ++i) {
        out.push_back(value);
        value += step;
    }
    return out;
}

} // namespace

void DistributeRingHeights(std::vector<OnePolygon>& rings, int from, int to)
{
    const int n = static_cast<int>(rings.size());
    if (n < 2)
        return;
    // Integer division drops the remainder: four rings from 0 to 100 get step 33 and lie at 0, 33,
    // 66 and 99.
    const int step = (to - from) / (n - 1);
    for (int i = 1; i < n; ++i) {
        rings[static_cast<size_t>(i)].CopyVerticesFrom(rings[0]);
        rings[static_cast<size_t>(i)].closed = rings[0].closed;
        // The height is set after the copy from ring 0, so the copy cannot replace it.
        rings[static_cast<size_t>(i)].SetHeights(static_cast<float>(from + i * step), 0);
    }
}

PrimitiveRings MakeBoxRings(int ringCount, float side, float height)
{
    PrimitiveRings out;
    out.wallTextureMode = 1;
    // At least one ring, because ring 0 is shaped next and serves as the pattern for the others.
    out.rings.resize(static_cast<size_t>(std::max(ringCount, 1)));
    out.rings[0].MakeSquare(side, 0.0f);
    DistributeRingHeights(out.rings, 0, TruncateToInt32(height));
    return out;
}

PrimitiveRings MakePyramidRings(int ringCount, float side, float height)
{
    PrimitiveRings out;
    out.wallTextureMode = 1;
    out.tesselationU = 2;
    out.placementVariant = 1;
    // Two rings at least, which keeps the divisor n - 1 below from being zero.
    const int n = std::max(ringCount, 2);
    out.rings.resize(static_cast<size_t>(n));
    const float step = height / static_cast<float>(n - 1);
    const std::vector<float> ys = AccumulatedSteps(n, 0.0f, step);
    for (int k = 0; k < n; ++k) {
        const float y = ys[static_cast<size_t>(k)];
        // Dividing by 1.1 times the height keeps the top ring from shrinking to a point: side 110
        // and height 100 give 110 at the bottom and about 10 at the top.
        out.rings[static_cast<size_t>(k)].MakeSquare(side * (1.0f - y / (1.1f * height)), y);
    }
    return out;
}

PrimitiveRings MakeCylinderRings(int vertexCount, int ringCount, float radius, float height)
{
    PrimitiveRings out;
    out.wallTextureMode = 0;
    out.tesselationU = 5;
    out.smooth = true;
    out.placementVariant = 1;
    out.rings.resize(static_cast<size_t>(std::max(ringCount, 1)));
    out.rings[0].MakeRegularPolygon(vertexCount, radius, 0.0f);
    DistributeRingHeights(out.rings, 0, TruncateToInt32(height));
    return out;
}

PrimitiveRings MakeConeRings(int vertexCount, int ringCount, float radius, float height)
{
    PrimitiveRings out = MakeCylinderRings(vertexCount, ringCount, radius, height);
    const int n = static_cast<int>(out.rings.size());
    for (int k = 0; k < n; ++k) {
        // The taper uses the unrounded height. Radius 110, height 100 and three rings give y = 0,
        // 50, 100 and g = 110, 60, 10.
        const float y = n > 1 ? static_cast<float>(k) * height / static_cast<float>(n - 1) : 0.0f;
        const float g = radius * (1.0f - y / (1.1f * height));
        out.rings[static_cast<size_t>(k)].SetWidth(g);
        out.rings[static_cast<size_t>(k)].SetDepth(g);
    }
    return out;
}

PrimitiveRings MakeRoundedCylinderRings(int vertexCount, int bodyRings, int capRings, float radius, float endRadius,
                                        float bodyHeight, float capHeight)
{
    PrimitiveRings out;
    out.wallTextureMode = 0;
    out.tesselationU = 5;
    out.smooth = true;
    out.placementVariant = 1;
    // A body needs a bottom and a top ring; fewer would make the divisor b - 1 zero.
    const int b = std::max(bodyRings, 2);
    const int c = std::max(capRings, 0);
    auto add = [&](float r, float y) {
        OnePolygon ring;
        ring.MakeRegularPolygon(vertexCount, r, y);
        out.rings.push_back(ring);
    };
    const float capStep = c > 0 ? capHeight / static_cast<float>(c) : 0.0f;
    const float fractionStep = c > 0 ? 1.0f / static_cast<float>(c) : 0.0f;
    // Bottom cap: from the end radius up to the body's.
    float y = 0.0f;
    float t = 0.0f;
    // The cap stops one step short of the body's radius, since the first body ring supplies it.
    // Two cap rings with radii 10 to 50 and height 20 give 10 at 0 and 30 at 10; the body starts
    // at 20.
    for (int k = 0; k < c; ++k) {
        add(endRadius * (1.0f - t) + radius * t, y);
        y += capStep;
        t += fractionStep;
    }
    // Body.
    const float bodyStep = bodyHeight / static_cast<float>(b - 1);
    for (int k = 0; k < b; ++k) {
        add(radius, y);
        // No step after the last body ring, so y stays at the body's top, where the upper cap
        // begins.
        if (k + 1 < b)
            y += bodyStep;
    }
    // Top cap: back to the end radius.
    t = 0.0f;
    // Steps before adding, so the body's top ring is not repeated.
    for (int k = 1; k <= c; ++k) {
        y += capStep;
        t += fractionStep;
        add(radius * (1.0f - t) + endRadius * t, y);
    }
    return out;
}

bool PrimitiveRingsFor(const NewPolyObjectParameters& p, PrimitiveRings& out)
{
    // Four height segments need five rings, hence the + 1; kind 1 passes its body segments as the
    // ring count itself. An unknown kind leaves out untouched.
    switch (p.Kind) {
    case 2: out = MakeBoxRings(p.HeightSegments + 1, p.Radius, p.Height); return true;
    case 3: out = MakePyramidRings(p.HeightSegments + 1, p.Radius, p.Height); return true;
    case 5: out = MakeCylinderRings(p.WidthSegments, p.HeightSegments + 1, p.Radius, p.Height); return true;
    case 6: out = MakeConeRings(p.WidthSegments + 1, p.HeightSegments + 1, p.Radius, p.Height); return true;
    case 1:
        out = MakeRoundedCylinderRings(p.WidthSegments + 1, p.HeightSegments, p.EndingHeightSegments, p.Radius,
                                       p.EndingRadius, p.Height, p.EndingHeight);
        return true;
    default: return false;
    }
}

void ApplyPrimitive(PortalPolyObject& object, const PrimitiveRings& primitive)
{
    object.polygons.clear();
    object.polygons.reserve(primitive.rings.size());
    for (const OnePolygon& ring : primitive.rings) {
        object.polygons.push_back(ring);
        // The owner is set on the stored copy, as the rings in the primitive belong to no object.
        object.polygons.back().owner = &object;
    }
    object.wallTextureMode = primitive.wallTextureMode;
    object.variant = primitive.placementVariant;
    if (primitive.smooth)
        for (size_t i = 0; i < object.polygons.size(); ++i)
            object.SetPolygonSmooth(static_cast<int32_t>(i), true);
    object.SyncFaceTextures();
    // Each refreshes the object: the second builds the meshes with both counts.
    object.SetTesselationU(primitive.tesselationU);
    object.SetTesselationV(primitive.tesselationV);
}

} // namespace tarvik
