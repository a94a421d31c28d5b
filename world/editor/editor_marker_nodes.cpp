/*
 * Makes, fills and deletes the editor's marker nodes, and draws them through one render hook that
 * walks two lists. Creation deletes earlier nodes, builds new hidden ones, lists them, adds the
 * hook if none exists and the scene has a world root, and lastly installs the marker interface.
 * Polygonal shapes then reach the nodes through that interface, and FillLineNode turns vertices
 * into drawable lines. The hook reads the lists afresh at each draw, so a node has to leave them
 * before it is deleted.
 */
#include "world/editor/editor_marker_nodes.h"

#include "engine/scene/scene_engine.h"
#include "engine/scene/scene_nodes.h"
#include "engine/scene/vertex_stream.h"
#include "world/editor/editor_preferences.h"
#include "world/model/editor_markers.h"
#include "world/model/portal_positionable.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tarvik {

SceneNodeFloor* EditFloorNode = nullptr;
SceneNodeTriMesh* FaceHighlightNode = nullptr;
SceneNodeTriMesh* EditLineNode = nullptr;
SceneNodeTriMesh* SelectionBoxNode = nullptr;
SceneNodeTriMesh* VertexMarkerNode = nullptr;
SceneNodeTriMesh* OpeningPreviewNode = nullptr;
SceneNodeCoordSystem* CoordinateAxesNode = nullptr;

namespace {

VertexMarkerPlace TheVertexMarkerPlace;

// Set while the scene's hook that draws the lists exists; the scene deletes
// its hooks with its graph.
bool listsHooked = false;

// The two lists after the scene's own nodes: those drawn with the scene
// first, then the overlays over them.
class EditorListsHook : public RenderHook {
public:
    EditorListsHook() { listsHooked = true; }
    ~EditorListsHook() override { listsHooked = false; }
    void Draw(ViewSurface* view) override
    {
        for (SceneNode* node : EditorSceneList())
            node->Render(view);
        for (SceneNode* node : EditorOverlayList())
            node->Render(view);
    }
};

class EditorMarkerNodes : public EditorMarkers {
public:
    // The directions are used at the length given. With position (100, 0, 0) and ring direction
    // (1, 0, 0) the line runs from (60, 0, 0) to (140, 0, 0); a direction of nearly zero adds no
    // line.
    void PlaceVertexMarker(const Vec3& position, const Vec3& ringDirection, const Vec3& crossDirection) override
    {
        TheVertexMarkerPlace = {position, ringDirection, crossDirection};
        if (!VertexMarkerNode)
            return;
        const uint32_t colour = PackColorARGB(Clamped(TheEditorPreferences.crossHairColour));
        std::vector<ColouredVertex> lines;
        for (const Vec3& d : {ringDirection, crossDirection}) {
            if (d.IsNearlyZero())
                continue;
            lines.push_back({position - d * VertexMarkerLength, colour});
            lines.push_back({position + d * VertexMarkerLength, colour});
        }
        // FillLineNode shows the node when it has lines, so the flag is saved first and put back
        // afterwards.
        const bool hidden = VertexMarkerNode->hidden;
        FillLineNode(*VertexMarkerNode, lines, true);
        // Placing the marker does not show it; its hidden flag says that.
        VertexMarkerNode->hidden = hidden || lines.empty();
    }
    void SetVertexMarkerHidden(bool hidden) override
    {
        if (VertexMarkerNode)
            VertexMarkerNode->hidden = hidden;
    }
    SceneNodeTriMesh* FaceHighlight() override { return FaceHighlightNode; }
    SceneNodeTriMesh* OpeningPreview() override { return OpeningPreviewNode; }
    Vec4 FaceHighlightColour() const override { return TheEditorPreferences.coronaColour; }

private:
    static Vec4 Clamped(Vec4 c)
    {
        c.ClampAll(0.0f, 1.0f);
        return c;
    }
};

EditorMarkerNodes TheMarkerNodes;

// Hidden now and in every walk view.
template <typename Node> Node* NewOverlayNode()
{
    auto* node = new Node(nullptr);
    node->hidden = true;
    node->hiddenAlt = true;
    return node;
}

SceneNodeTriMesh* NewLineNode(bool overlay)
{
    SceneNodeTriMesh* node = NewOverlayNode<SceneNodeTriMesh>();
    node->noDepthTest = overlay;
    return node;
}

// Takes the pointer by reference to null the global itself. The node leaves both lists before the
// delete, since the hook would otherwise render freed memory. A null pointer is accepted, so
// deleting twice does nothing.
template <typename Node> void DeleteNode(Node*& node)
{
    if (!node)
        return;
    RemoveFromEditorLists(node);
    delete node;
    node = nullptr;
}

} // namespace

std::vector<SceneNode*>& EditorOverlayList()
{
    static std::vector<SceneNode*> list;
    return list;
}

std::vector<SceneNode*>& EditorSceneList()
{
    static std::vector<SceneNode*> list;
    return list;
}

void AddToEditorList(std::vector<SceneNode*>& list, SceneNode* node)
{
    // Null is ignored, and a node already present keeps its place; a second entry would be drawn
    // twice.
    if (node && std::find(list.begin(), list.end(), node) == list.end())
        list.push_back(node);
}

void RemoveFromEditorLists(SceneNode* node)
{
    for (std::vector<SceneNode*>* list : {&EditorOverlayList(), &EditorSceneList()})
        list->erase(std::remove(list->begin(), list->end(), node), list->end());
}

const VertexMarkerPlace& GetVertexMarkerPlace()
{
    return TheVertexMarkerPlace;
}

void FillLineNode(SceneNodeTriMesh& node, const std::vector<ColouredVertex>& vertices, bool overlay)
{
    node.primitiveKind = 2;
    node.noDepthTest = overlay;
    if (vertices.size() < 2) {
        node.ClearGeometry();
        node.hidden = true;
        return;
    }
    // Clears the lowest bit, so an unpaired last vertex is dropped: 5 vertices give 4, which is
    // two lines.
    const size_t count = vertices.size() & ~static_cast<size_t>(1);
    node.SetFormat(66, static_cast<int32_t>(count), false);
    if (VertexStream* stream = node.FindStream(0, true)) {
        stream->EnsureSize();
        if (void* bytes = stream->LockVertices()) {
            // The copy below takes the vertices as raw bytes, so their size must stay 16: 4
            // vertices copy 64 bytes.
            static_assert(sizeof(ColouredVertex) == 16);
            std::memcpy(bytes, vertices.data(), count * sizeof(ColouredVertex));
            stream->UnlockVertices();
        }
    }
    MaterialGroup* group = node.GetGroup(0);
    group->first = 0;
    group->count = static_cast<int32_t>(count);
    node.RebuildBatches();
    node.hidden = false;
}

void CreateEditorMarkerNodes()
{
    DeleteEditorMarkerNodes();
    DeleteCoordinateAxesNode();
    CoordinateAxesNode = NewOverlayNode<SceneNodeCoordSystem>();
    EditFloorNode = NewOverlayNode<SceneNodeFloor>();
    FaceHighlightNode = NewOverlayNode<SceneNodeTriMesh>();
    EditLineNode = NewLineNode(true);
    // This node is put in no list here, so the hook does not draw it until it is added.
    SelectionBoxNode = NewLineNode(true);
    VertexMarkerNode = NewLineNode(true);
    OpeningPreviewNode = NewOverlayNode<SceneNodeTriMesh>();
    // The placeholder pane previews zones that lie on floors under ceilings:
    // like the other markers, the preview is seen through what stands above.
    OpeningPreviewNode->noDepthTest = true;
    AddToEditorList(EditorOverlayList(), EditFloorNode);
    AddToEditorList(EditorSceneList(), FaceHighlightNode);
    AddToEditorList(EditorOverlayList(), EditLineNode);
    AddToEditorList(EditorOverlayList(), VertexMarkerNode);
    AddToEditorList(EditorOverlayList(), OpeningPreviewNode);
    // The one axes node of the shape placement: the placement places and
    // shows it, the editor draws it over the scene.
    AddToEditorList(EditorOverlayList(), CoordinateAxesNode);
    g_PlacementAxes = CoordinateAxesNode;
    // Without a world root no hook is added, and a later call can still add it. The flag falls
    // back to false when the hook is destroyed, so a new scene graph gets its own.
    if (!listsHooked && TheSceneEngine.GetWorldRoot())
        TheSceneEngine.AddRenderHookAfter(std::make_unique<EditorListsHook>());
    SetEditorMarkers(&TheMarkerNodes);
}

void DeleteEditorMarkerNodes()
{
    // Withdrawn before the nodes go, and only if this implementation is the installed one, so
    // another stays in place.
    if (GetEditorMarkers() == &TheMarkerNodes)
        SetEditorMarkers(nullptr);
    DeleteNode(EditFloorNode);
    DeleteNode(FaceHighlightNode);
    DeleteNode(EditLineNode);
    DeleteNode(SelectionBoxNode);
    DeleteNode(VertexMarkerNode);
    DeleteNode(OpeningPreviewNode);
    // This also drops the axes from the overlay list although their node lives on, and anything
    // other code added.
    EditorOverlayList().clear();
    EditorSceneList().clear();
    TheVertexMarkerPlace = {};
}

void DeleteCoordinateAxesNode()
{
    // Compared before DeleteNode nulls CoordinateAxesNode; otherwise g_PlacementAxes would keep
    // pointing at the deleted node.
    if (g_PlacementAxes == CoordinateAxesNode)
        g_PlacementAxes = nullptr;
    DeleteNode(CoordinateAxesNode);
}

} // namespace tarvik
