/*
 * Runs a view's frame from picking and input through the mirrors to the drawn scene. While
 * drawingLists is false, items hand their nodes to AddOpaque and AddTransparent, which file them
 * by level, and DrawRenderLists draws them afterwards; while it is true, items draw on the spot,
 * as they do for mirrors and drawAll frames. RenderFrame sets the order of the steps, and
 * RenderScene flips the flag between collecting and drawing. The frustum planes come from the
 * view-projection product, so that product has to be set before ComputeFrustumPlanes runs.
 */
#include "engine/render/gfx_view.h"

#include "engine/gfx/node_modifier.h"
#include "engine/gfx/sound.h"
#include "engine/render/node_modifiers.h"
#include "engine/scene/engine_item.h"
#include "engine/scene/engine_slot.h"
#include "engine/scene/procedure_hook.h"
#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_nodes.h"

#include <algorithm>
#include <array>

namespace tarvik {

namespace {

// Stencil codes of the device: functions always 8 and equal 3; operations
// keep 1 and replace 3.
constexpr int StencilAlways = 8;
constexpr int StencilEqual = 3;
constexpr int StencilKeep = 1;
constexpr int StencilReplace = 3;
constexpr unsigned AllBits = 0xFFFFFFFFu;

GFX* Owner()
{
    // The factory leads to the back end and is deleted at shutdown, so callers have to expect null
    // here.
    return TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
}

} // namespace

template <typename T> std::vector<T>& GFXView::Buckets<T>::At(int level)
{
    // Levels count from 1: level 3 uses levels[2] and grows the vector to three buckets. Level 0
    // would wrap round to a huge index, which is why both Add functions turn away levels below 1
    // first.
    const size_t index = static_cast<size_t>(level - 1);
    if (levels.size() <= index)
        levels.resize(index + 1);
    // Marks the highest bucket touched since Empty, so the drawing loops stop there; skipped
    // levels below it count as used but are empty.
    used = std::max(used, index + 1);
    return levels[index];
}

template <typename T> void GFXView::Buckets<T>::Empty()
{
    // Clearing the inner vectors keeps their capacity, so a steady scene queues its nodes without
    // allocating again.
    for (size_t i = 0; i < used; ++i)
        levels[i].clear();
    used = 0;
}

GFXView::GFXView() : root(TheSceneEngine.GetGeometryRoot())
{
    AdvanceViewGeneration();
    // The modifier gets the address of the field that holds it and nulls that field when it is
    // deleted from elsewhere; the destructor's delete then meets null and does nothing.
    walkModifier = new NodeModifierWalk(this, &walkModifier);
}

GFXView::~GFXView()
{
    inputHandler.reset();
    delete walkModifier; // clears the field itself
    overlay.reset();
    // Animations that move this view's eye height outlive it.
    for (NodeModifier* modifier : GetNodeModifiers())
        if (auto* animation = dynamic_cast<NodeModifierAnimation*>(modifier))
            animation->ForgetView(this);
}

NodeModifierWalk* GFXView::GetWalkModifier() const
{
    return static_cast<NodeModifierWalk*>(walkModifier);
}

float ViewDistance(const Matrix4& world, const Matrix4& node, const Matrix4& view)
{
    const auto rowTimes = [](const float (&row)[4], const Matrix4& m) {
        float out[4];
        for (int c = 0; c < 4; ++c)
            out[c] = row[0] * m.m[0][c] + row[1] * m.m[1][c] + row[2] * m.m[2][c] + row[3] * m.m[3][c];
        return std::to_array(out);
    };
    // Row 3 holds the translation, as vectors are rows here. Carrying that one row through node
    // and view costs two row products instead of two full matrix products. With identity node and
    // view, a world translation of (3, 4, 0) gives a distance of 5.
    const auto placed = rowTimes(world.m[3], node);
    const float row[4] = {placed[0], placed[1], placed[2], placed[3]};
    const auto eye = rowTimes(row, view);
    return Vec3{eye[0], eye[1], eye[2]}.Length();
}

WalkKeys& GetWalkKeys()
{
    static WalkKeys keys;
    return keys;
}

void GFXView::AddOpaque(int level, SceneNode* node)
{
    if (level >= 1)
        opaque.At(level).push_back(node);
}

void GFXView::AddTransparent(int level, SceneNode* node, const Matrix4& world)
{
    if (level < 1)
        return;
    // The distance is taken now, with the view matrix of this moment; a later change of that
    // matrix does not reorder what is already queued.
    transparent.At(level).push_back({ViewDistance(world, node->matrix, viewMatrix), node});
}

bool GFXView::RenderFrame(bool clear, bool present)
{
    if (!hasSurface)
        return false;
    if (clear)
        Clear();
    framesDrawnNodes = 0;
    // Projection() hands out a writable record, so the projection may have changed since the last
    // frame without the product following. It is rebuilt here before picking.
    viewProjection = viewMatrix * projection.matrix;

    if (root == TheSceneEngine.GetGeometryRoot() && viewMode != ViewModeScene)
        PickNearestLink();
    else
        PickNearestCandidate();
    // Polling comes before WalkFrame, so that a walk in this frame can work from fresh key states.
    if (inputHandler) {
        inputHandler->UpdateAcquisition();
        inputHandler->Poll();
    }
    if (GetFrameTime() > 0 && viewMode != ViewModeScene)
        WalkFrame();

    // The flag starts true, which gives a new view its device states on its first frame. It is
    // raised again when DestroyView leaves a single view or the device is reset.
    if (viewportRefresh) {
        SetDefaultStates();
        viewportRefresh = false;
    }
    // A scene with lights of its own starts with the slots switched off, so that default lights
    // from an earlier frame do not add to them.
    if (TheSceneEngine.GetLights().empty())
        ApplyDefaultLights();
    else
        for (int i = 0; i < lightSlots; ++i)
            LightEnable(i, false);

    BeginScene();
    ApplyProjectionTransform();
    RenderReflections();
    if (!skipScene) {
        // RenderReflections puts the camera's matrix back in the fields but leaves the device on a
        // mirror's transform, so the view transform has to be sent again before the scene is
        // drawn.
        ApplyViewTransform();
        if (drawAll) {
            // The whole graph at once: items draw themselves instead of queueing.
            drawingLists = true;
            RenderSlot(root, 0);
        } else {
            RenderScene();
        }
    }
    // One frame uses up the request: drawAll starts true, so the first frame draws the whole graph
    // and later ones go through RenderScene until someone sets it again.
    drawAll = false;
    EndScene();
    if (present) {
        Present();
        ++presentedFrames;
    }
    return true;
}

void GFXView::RenderSlot(EngineSlot* slot, int pass)
{
    if (slot)
        slot->RenderAll(this, pass);
}

void GFXView::RenderScene()
{
    drawingLists = false;
    opaque.Empty();
    transparent.Empty();
    EngineSlot* attached = attachedLink.GetItem() ? attachedLink.GetItem()->GetSlot() : nullptr;
    if (viewMode == ViewModeWalk) {
        // The planes have to exist before RenderCulled starts from the camera's slot, since
        // CullBox tests boxes against them.
        ComputeFrustumPlanes();
        if (EngineSlot* slot = camera.GetSlot())
            slot->RenderCulled(this, 0);
        RenderSlot(attached, 0);
    } else if (viewMode == ViewModeScene) {
        for (const auto& hook : TheSceneEngine.GetRenderHooksBefore())
            hook->Draw(this);
        // Pass 0 runs for both the scene and the attached item before pass 1 starts for either.
        // The hooks on both sides run during collecting, so even the later ones come before the
        // queued nodes are drawn.
        RenderSlot(root, 0);
        RenderSlot(attached, 0);
        RenderSlot(root, 1);
        RenderSlot(attached, 1);
        for (const auto& hook : TheSceneEngine.GetRenderHooksAfter())
            hook->Draw(this);
    }
    // From here on nodes have to draw rather than queue, or DrawRenderLists would add to the lists
    // it is walking.
    drawingLists = true;
    DrawRenderLists();
    if (overlay)
        overlay->Render(this);
}

void GFXView::DrawRenderLists()
{
    // Each node and the blocks it points to (lights, batches, groups,
    // materials, its renderer) are separate heap blocks: the walk asks for
    // them a few nodes ahead, one link of pointers at a time, so that their
    // waits overlap the drawing.
    for (size_t level = 0; level < opaque.used; ++level) {
        const auto& nodes = opaque.levels[level];
        const size_t count = nodes.size();
        for (size_t i = 0; i < count; ++i) {
            // Six cache lines of the node itself are requested first; stages 0, 1 and 2 follow at
            // distances 4, 2 and 1, as each needs pointers the step before has brought in. While
            // node 0 draws, node 6 is fetched, node 4 gets stage 0, node 2 stage 1 and node 1
            // stage 2. The bounds keep the look-ahead inside the level.
            if (i + 6 < count) {
                const char* bytes = reinterpret_cast<const char*>(nodes[i + 6]);
                for (int line = 0; line < 6; ++line)
                    __builtin_prefetch(bytes + line * 64);
            }
            if (i + 4 < count)
                nodes[i + 4]->PrefetchForRender(0);
            if (i + 2 < count)
                nodes[i + 2]->PrefetchForRender(1);
            if (i + 1 < count)
                nodes[i + 1]->PrefetchForRender(2);
            nodes[i]->Render(this);
        }
    }
    // Transparent nodes wait until the opaque levels are done. Distance orders entries inside one
    // level only: an entry of level 1 is drawn before one of level 2, however far away either
    // lies.
    for (size_t level = 0; level < transparent.used; ++level) {
        auto& bucket = transparent.levels[level];
        std::sort(bucket.begin(), bucket.end(),
                  [](const TransparentEntry& a, const TransparentEntry& b) { return a.distance < b.distance; });
        for (const TransparentEntry& entry : bucket)
            entry.node->Render(this);
    }
}

void GFXView::SetViewMatrix(const Matrix4& m)
{
    viewMatrix = m;
    viewProjection = viewMatrix * projection.matrix;
}

void GFXView::RenderReflections()
{
    GFX* gfx = Owner();
    if (!gfx)
        return;
    // Kept aside because each surface replaces the view matrix; both the mirror item and the next
    // surface start again from this one.
    const Matrix4 cameraView = viewMatrix;
    const auto stencilOff = [gfx] {
        gfx->SetStencil(false, StencilAlways, 0, StencilKeep, StencilKeep, StencilKeep, AllBits, AllBits);
    };
    const auto slotOf = [](const ItemLink& link) -> EngineSlot* {
        return link.GetItem() ? link.GetItem()->GetSlot() : nullptr;
    };
    bool any = false;
    // Mirrors draw their items at once, outside the render lists.
    const bool wasDrawingLists = drawingLists;
    drawingLists = true;
    for (SceneGroupList& list : TheSceneEngine.GetSceneGroups()) {
        for (SceneGroup& surface : list.groups) {
            any = true;
            EngineSlot* mirror = slotOf(surface.link);
            if (mirror) {
                SetViewMatrix(cameraView);
                ApplyViewTransform();
                // The mirror's own shape writes 1 into the stencil wherever it passes the depth
                // test, which marks the pixels the reflection may touch.
                gfx->SetStencil(true, StencilAlways, 1, StencilReplace, StencilKeep, StencilKeep, AllBits, AllBits);
                // Without this the mirror's depth would hide the reflected items, which lie behind
                // its surface.
                gfx->SetDepthWrite(false);
                RenderSlot(mirror, 0);
                gfx->SetDepthWrite(true);
                // From here drawing is confined to the marked pixels, and with Keep throughout the
                // mark itself stays unchanged.
                gfx->SetStencil(true, StencilEqual, 1, StencilKeep, StencilKeep, StencilKeep, AllBits, AllBits);
            } else {
                stencilOff();
            }
            // A reflection reverses the winding of triangles, so the cull modes swap while the
            // members are drawn. The second toggle below restores whatever value stood before.
            gfx->cullFlip = !gfx->cullFlip;
            // With row vectors the left factor acts first: a point goes through the surface's
            // transform, then through the camera.
            SetViewMatrix(surface.transform * cameraView);
            ApplyViewTransform();
            for (const ItemLink& member : surface.members)
                RenderSlot(slotOf(member), 0);
            gfx->cullFlip = !gfx->cullFlip;
            if (mirror) {
                // The mirror is now drawn again over its reflection, with the real camera, depth
                // writes back on and the stencil off. A surface value of 0.3 gives a blend factor
                // of 0.7.
                gfx->surfaceBlend = true;
                gfx->surfaceBlendFactor = 1.0f - surface.value;
                viewMatrix = cameraView;
                ApplyViewTransform();
                stencilOff();
                RenderSlot(mirror, 0);
                gfx->surfaceBlend = false;
            }
        }
    }
    drawingLists = wasDrawingLists;
    if (any) {
        SetViewMatrix(cameraView);
        stencilOff();
    }
}

void GFXView::ComputeFrustumPlanes()
{
    const Matrix4 inverse = viewProjection.Inverse();
    struct Corners {
        Vec3 p0, p1, p2;
        bool firstIsP2; // n = (P2 - P0) x (P1 - P0), else (P1 - P0) x (P2 - P0)
    };
    // Row i has to stay in step with FrustumBit, because ClassifyPoint sets bit i for plane i: row
    // 2 is the top plane and gives 4. The points are in projected space, where x and y run from -1
    // to 1 and depth from 0 to 1.
    static constexpr Corners table[6] = {
        {{-1, -1, 0.1f}, {-1, 1, 0.1f}, {-1, -1, 0.7f}, true},        // left
        {{1, -1, 0.1f}, {1, 1, 0.1f}, {1, -1, 0.7f}, false},          // right
        {{-0.7f, 1, 0.1f}, {0.7f, 1, 0.1f}, {-0.7f, 1, 0.7f}, true},  // top
        {{-0.7f, -1, 0.1f}, {0.7f, -1, 0.1f}, {-0.7f, -1, 0.7f}, false}, // bottom
        {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, true},                  // near
        {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, false},                 // far
    };
    for (int i = 0; i < 6; ++i) {
        const Vec3 p0 = TransformCoord(table[i].p0, inverse);
        const Vec3 p1 = TransformCoord(table[i].p1, inverse);
        const Vec3 p2 = TransformCoord(table[i].p2, inverse);
        const Vec3 a = (p1 - p0).Normalized();
        const Vec3 b = (p2 - p0).Normalized();
        // The order of the cross product makes the normal point out of the frustum. With an
        // identity matrix the near row gives (0, 0, -1) and d = 0, so depth 0.5 yields -0.5 and
        // counts as inside, while depth -0.5 yields 0.5 and counts as outside.
        const Vec3 n = table[i].firstIsP2 ? b.Cross(a) : a.Cross(b);
        frustum[i].normal = n;
        frustum[i].d = n.Dot(p0);
    }
}

const Plane& GFXView::GetFrustumPlane(int index) const
{
    // A negative index gives the left plane.
    return frustum[std::clamp(index, 0, 5)];
}

uint32_t GFXView::CullBox(const OrientedBox& box)
{
    // Zero means "may be visible", so a box without valid bounds is drawn rather than dropped.
    if (!box.valid)
        return 0;
    // Corners are placed one at a time: most boxes clear the mask early.
    uint32_t mask = 0xFFFF;
    for (const Vec3& unit : UnitCubeCorners) {
        // A bit survives only if every corner lies outside that same plane. Corners with masks 1
        // and 5 leave 1, wholly left of the view; masks 1 and 2 leave 0, as the box spans it. A
        // box beyond a corner of the frustum can also give 0 and is then drawn needlessly, but a
        // visible one is not lost.
        mask &= ClassifyPoint(TransformCoord(unit.Modulate(box.halfSize), box.transform));
        if (mask == 0)
            break;
    }
    return mask;
}

void GFXView::ApplyDefaultLights()
{
    const DefaultLights& lights = GetDefaultLights();
    for (int i = 0; i < 4; ++i) {
        SetLight(i, lights.points[i]);
        LightEnable(i, true);
    }
    for (int i = 4; i < lightSlots; ++i)
        LightEnable(i, false);
}

void GFXView::UpdateCameraMatrix()
{
    Vec3 eye = camera.GetPosition();
    // Only the local copy is raised; the camera's stored position stays at its own height.
    eye.y += eyeHeightOffset;
    Vec3 forward, up;
    camera.GetOrientation(&forward, &up);
    viewMatrix = LookAt(eye, eye + forward, up);
    GFX* gfx = Owner();
    // With several views open, SetActiveView leaves one active, so the views do not pull the
    // single listener back and forth.
    if (active && listener && gfx && gfx->GetSoundSystem()) {
        gfx->GetSoundSystem()->SetListener(eye, forward, up);
        gfx->GetSoundSystem()->CommitListener();
    }
}

void GFXView::DeleteOverlay()
{
    overlay.reset();
}

void GFXView::BuildCrosshair()
{
    overlay.reset();
    overlay = std::make_unique<SceneNodePolygon>(nullptr, true);
    overlay->screenSpace = true;
    overlay->onTop = true;
    // The centre comes from the size at this moment, so the crosshair has to be built again after
    // a resize. At a width of 640 the horizontal strokes run from 311 to 319 and from 323 to 331.
    const float cx = static_cast<float>(width / 2);
    const float cy = static_cast<float>(height / 2);
    const uint32_t white = 0xFFFFFFFFu;
    // Two strokes each side of the centre on both axes, two pixels wide.
    static constexpr float ends[2][2] = {{-9, -1}, {3, 11}};
    for (int thick = 0; thick < 2; ++thick) {
        for (const auto& e : ends) {
            overlay->lines.push_back({{cx + e[0], cy + thick, 0}, white});
            overlay->lines.push_back({{cx + e[1], cy + thick, 0}, white});
            overlay->lines.push_back({{cx + thick, cy + e[0], 0}, white});
            overlay->lines.push_back({{cx + thick, cy + e[1], 0}, white});
        }
    }
}

bool GFXView::ScreenPointOnPlane(const Triangle& plane, const Vec2& pixel, Vec3* out) const
{
    // Pixels become projected coordinates from -1 to 1, with y turned over because pixel rows
    // count downwards. In a 640 by 480 view, pixel (320, 120) becomes (0, 0.5).
    const float x = pixel.x / static_cast<float>(width) * 2.0f - 1.0f;
    const float y = (1.0f - pixel.y / static_cast<float>(height)) * 2.0f - 1.0f;
    const Matrix4 inverse = viewProjection.Inverse();
    // The ray is the segment between depth 0 and depth 1, so a plane met in front of the near or
    // beyond the far plane counts as a miss, and out is then left untouched.
    const Vec3 p0 = TransformCoord(Vec3{x, y, 0.0f}, inverse);
    const Vec3 p1 = TransformCoord(Vec3{x, y, 1.0f}, inverse);
    Vec3 hit;
    if (!IntersectSegmentPlane(Plane::FromTriangle(plane), p0, p1, hit))
        return false;
    if (out)
        *out = hit;
    return true;
}

void GFXView::GetScreenPlane(const Vec3& origin, Triangle* out, bool scaled) const
{
    const Matrix4 inverse = viewProjection.Inverse();
    // Three corners of the near plane, lower left, lower right and upper left, give the screen's x
    // and y directions in the world.
    const Vec3 q = TransformCoord(Vec3{-1, -1, 0}, inverse);
    const Vec3 r = TransformCoord(Vec3{1, -1, 0}, inverse);
    const Vec3 s = TransformCoord(Vec3{-1, 1, 0}, inverse);
    *out = {origin, (r - q).Normalized(), (s - q).Normalized()};
    if (!scaled)
        return;
    // The plane through origin spanned by the two directions: both become as
    // long as half the distance between the screen corners' rays across it.
    Vec3 a, b;
    // Opposite screen corners are cast onto the plane; if they land 10 apart, both edges become 5
    // long. Should either ray miss, the edges keep length 1.
    if (ScreenPointOnPlane(*out, {0.0f, 0.0f}, &a) &&
        ScreenPointOnPlane(*out, {static_cast<float>(width), static_cast<float>(height)}, &b)) {
        const float half = (b - a).Length() * 0.5f;
        out->edge1 = out->edge1 * half;
        out->edge2 = out->edge2 * half;
    }
}

ItemLink& GetScratchItemLink()
{
    static ItemLink link;
    return link;
}

} // namespace tarvik
