#pragma once
// One window's view of the scene. The back end fills the seventeen drawing
// primitives; everything else is shared: the frame sequence, the render
// lists, the frustum and its box test, mirrors, default lights, the
// crosshair, screen-plane helpers, and the picking, walking and camera
// recording of the walk view (view_walking.cpp).
#include "core/math/matrix.h"
#include "core/math/oriented_box.h"
#include "core/math/plane.h"
#include "engine/gfx/input_device.h"
#include "engine/gfx/light_parameters.h"
#include "engine/gfx/node_modifier.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/view_surface.h"
#include "engine/render/view_camera.h"
#include "engine/scene/item_link.h"

#include <ctime>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

class EngineSlot;
class NodeModifierWalk;
class SceneNode;
class SceneNodePolygon;

// Frustum plane bits of ClassifyPoint and CullBox.
enum FrustumBit : uint32_t {
    FrustumLeft = 1,
    FrustumRight = 2,
    FrustumTop = 4,
    FrustumBottom = 8,
    FrustumNear = 16,
    FrustumFar = 32,
};

enum ViewMode : int32_t {
    ViewModeScene = 0, // the editor's view
    ViewModeWalk = 1,
};

// The walk keys of the key table, in the key codes the walk settings store
// (arrows, page up and down, the two shift keys by default).
struct WalkKeys {
    uint8_t forward = 0xC8;
    uint8_t backward = 0xD0;
    uint8_t left = 0xCB;
    uint8_t right = 0xCD;
    uint8_t up = 0xC9;
    uint8_t down = 0xD1;
    uint8_t run[2] = {0x2A, 0x36};
};
WalkKeys& GetWalkKeys();

// The length of the translation of world x node x view: how far a queued
// transparent node lies from the eye. Only the bottom row is needed.
float ViewDistance(const Matrix4& world, const Matrix4& node, const Matrix4& view);

class GFXView : public ViewSurface {
public:
    GFXView();
    GFXView(const GFXView&) = delete;
    GFXView& operator=(const GFXView&) = delete;

    virtual void BeginScene() = 0;                                                  // 0
    virtual void EndScene() = 0;                                                    // 1
    virtual void Present() = 0;                                                     // 2
    // Re-applies the per-view device states.
    virtual void SetDefaultStates() = 0;                                            // 3
    virtual void SetLighting(bool on) = 0;                                          // 4
    virtual void ApplyViewTransform() = 0;                                          // 5
    virtual void ApplyProjectionTransform() = 0;                                    // 6
    virtual bool Attach(WindowHandle window, int width, int height, bool fullScreen, int spare,
                        const std::string& title) = 0;                              // 7
    virtual bool Resize(int width, int height, bool fullScreen) = 0;                // 8
    ~GFXView() override;                                                            // 9
    // -1 keeps a value.
    virtual void SetTextureFilter(int minification, int magnification, int mip, unsigned maxAnisotropy) = 0; // 10
    // 0 plain depth buffer; 1 and 2 ask for the W-buffer where there is one.
    virtual void EnableDepthTest(int mode) = 0;                                     // 11
    virtual void DisableDepthTest() = 0;                                            // 12
    virtual void Clear() = 0;                                                       // 13
    virtual void SetDepthBias(int bias) = 0;                                        // 14
    virtual void LightEnable(int index, bool on) = 0;                               // 15
    virtual void SetLight(int index, const LightParameters& light) = 0;             // 16

    // ViewSurface: what the scene's items call while the view collects.
    void AddOpaque(int level, SceneNode* node) override;
    void AddTransparent(int level, SceneNode* node, const Matrix4& world) override;
    bool IsDrawingLists() const override { return drawingLists; }
    void CountDrawnNode() override { ++framesDrawnNodes; }
    uint32_t CullBox(const OrientedBox& box) override;

    // One frame, presented unless asked not to (a frame drawn while a window
    // is being prepared); false at once without a surface.
    bool RenderFrame(bool clear, bool present = true);
    void RenderScene();
    void DrawRenderLists();
    void RenderReflections();

    void ComputeFrustumPlanes();
    // Left, right, top, bottom, near, far; an index past them gives the far plane.
    const Plane& GetFrustumPlane(int index) const;
    // Bit i set when the point lies on or outside plane i.
    uint32_t ClassifyPoint(const Vec3& p) const
    {
        uint32_t mask = 0;
        for (int i = 0; i < 6; ++i)
            if (frustum[i].normal.Dot(p) >= frustum[i].d)
                mask |= 1u << i;
        return mask;
    }

    void ApplyDefaultLights();
    // The view matrix from the camera (eye raised by the eye-height offset);
    // the active view also moves the sound listener.
    void UpdateCameraMatrix();
    void SetRoot(EngineSlot* slot) { root = slot; }
    EngineSlot* GetRoot() const { return root; }
    void DeleteOverlay();
    // Sixteen points, eight strokes around the view's centre.
    void BuildCrosshair();
    SceneNodePolygon* GetOverlay() const { return overlay.get(); }
    // Where the screen ray through pixel meets the triangle's plane.
    bool ScreenPointOnPlane(const Triangle& plane, const Vec2& pixel, Vec3* out) const;
    // origin with the screen's x and y directions in the world; scaled makes
    // them as long as half the screen's diagonal across that plane.
    void GetScreenPlane(const Vec3& origin, Triangle* out, bool scaled) const;

    // --- Picking, walking and recording (view_walking.cpp).
    void GetPickSegment(Segment3* out) const;
    void PickNearestLink();
    void PickNearestCandidate();
    void ReturnPitch();
    // The held walk keys and mouse buttons set the walk modifier's directions.
    void ReadWalkKeys();
    // Pitch return, walk keys, then the move towards the modifier's target.
    void WalkStep();
    // One walk step towards the wanted position through the camera's walk
    // graph, with the areas' leave, enter and region procedures.
    void WalkTo(const Vec3& wanted);
    void WalkFrame();
    void StartRecording(int seconds);
    void StopRecording() { recording = false; }
    void StartPlayback(int seconds);
    bool IsPlaying() const { return playing; }
    bool IsRecording() const { return recording; }
    void RecordLocation();
    void PlaybackStep();
    void SetCameraLocation(const ItemLocation& location);
    void SetCamera(const ViewCamera& camera);
    void MoveCameraTo(const ItemLocation& location);

    const ViewCamera& GetCamera() const { return camera; }
    ViewCamera& Camera() { return camera; }
    const Matrix4& GetViewMatrix() const { return viewMatrix; }
    // The editor's cameras place the view themselves; the view-projection
    // follows at once.
    void SetViewMatrix(const Matrix4& m);
    const Matrix4& GetViewProjection() const { return viewProjection; }
    ProjectionRecord& Projection() { return projection; }
    const std::deque<ItemLocation>& GetHistory() const { return history; }
    const ItemLinkReference& GetFocusedLink() const { return focusedLink; }
    const ItemLink& GetTargetLink() const { return targetLink; }
    std::list<ItemLink>& PickCandidates() { return pickCandidates; }
    bool HasSurface() const { return hasSurface; }
    // The window's input, polled every frame; the view owns it.
    void SetInputHandler(InputDeviceHandler* handler) { inputHandler.reset(handler); }
    InputDeviceHandler* GetInputHandler() const { return inputHandler.get(); }
    // Made with the view; null once the engine deleted every modifier.
    NodeModifierWalk* GetWalkModifier() const;
    int GetFrameDrawnNodes() const { return framesDrawnNodes; }
    // Frames handed to the window (or the off-screen surface) so far.
    uint64_t GetPresentedFrames() const { return presentedFrames; }

    std::string currentRegionName;
    int32_t lightSlots = 8;
    std::string title;
    bool drawAll = true;
    uint32_t maxAnisotropy = 1;
    bool lighting = true;
    // Draws what is see-through by its shape's flags opaque: the walk views
    // set it, so that a walker does not see through buildings; the editor's
    // output window leaves it clear.
    bool opaqueDrawing = false;
    bool fullScreen = false;
    int32_t mipFilter = 0;
    int32_t minFilter = 2;
    int32_t magFilter = 2;
    int32_t maxMagFilter = 2;
    int32_t maxMinFilter = 3;
    ItemLink attachedLink; // drawn with every frame besides the scene
    int32_t viewMode = ViewModeScene;
    bool viewportRefresh = true;
    bool walkingEnabled = true;
    bool listener = true;
    Segment3 pickSegment;
    bool pickAlongView = true;
    bool holdPosition = false;
    float eyeHeightOffset = 0.0f;
    int32_t width = 1;
    int32_t height = 1;
    bool active = false;
    bool skipScene = false;
    // The view's gamma value, about -1 to 1 (0: none): the tri-mesh renderer
    // brightens or darkens by it; the settings dialog sets it.
    float shadeOffset = 0.0f;
    float shadeFactor = 1.0f;

protected:
    bool hasSurface = false;

private:
    struct TransparentEntry {
        float distance;
        SceneNode* node;
    };
    template <typename T> struct Buckets {
        std::vector<std::vector<T>> levels; // storage kept between frames
        size_t used = 0;

        std::vector<T>& At(int level);
        void Empty();
    };
    void RenderSlot(EngineSlot* slot, int pass);

    Buckets<SceneNode*> opaque;
    Buckets<TransparentEntry> transparent;
    std::unique_ptr<SceneNodePolygon> overlay;
    std::unique_ptr<InputDeviceHandler> inputHandler;
    NodeModifier* walkModifier = nullptr; // owned; the modifier clears it when deleted
    Plane frustum[6];
    bool drawingLists = false;
    int framesDrawnNodes = 0;
    uint64_t presentedFrames = 0;
    ItemLinkReference focusedLink;
    std::list<ItemLink> pickCandidates;
    ItemLink targetLink;
    std::deque<ItemLocation> history;
    ProjectionRecord projection{this};
    Matrix4 viewMatrix;
    Matrix4 viewProjection;
    EngineSlot* root = nullptr;
    bool recording = false;
    bool playing = false;
    std::time_t lastRecordTime = 0;
    int32_t interval = 0;
    uint32_t playbackTime = 0;
    ViewCamera camera;
};

// The scratch link that the editors' camera controllers point at an item;
// the tri-mesh renderer highlights the item it links.
ItemLink& GetScratchItemLink();

} // namespace tarvik
