#pragma once
// The editor's program-wide overlay nodes and the two node lists that the
// editor's view draws with every frame: the first over the finished scene
// (the overlays), the second with the scene. The output window makes them
// when it is created and deletes them when it lets the engine go (the
// coordinate axes go with the engine's stop). Every node starts hidden and
// walk-hidden: a walk view never shows them.
//
// The vertex marker, the face highlight and the opening preview are what the
// polygonal shapes fill through their marker interface, which is installed
// while the nodes exist.
#include "core/math/vector.h"

#include <vector>

namespace tarvik {

class SceneNode;
class SceneNodeCoordSystem;
class SceneNodeFloor;
class SceneNodeTriMesh;

// The editing grid, in the first list.
extern SceneNodeFloor* EditFloorNode;
// The face highlight of the polygonal shapes, in the second list.
extern SceneNodeTriMesh* FaceHighlightNode;
// The lines of the polygon being edited, in the first list.
extern SceneNodeTriMesh* EditLineNode;
// The selection marker; in the first list once it was first filled.
extern SceneNodeTriMesh* SelectionBoxNode;
// The selected vertex's two tangents, in the first list.
extern SceneNodeTriMesh* VertexMarkerNode;
// The outline of an opening being placed, in the first list.
extern SceneNodeTriMesh* OpeningPreviewNode;
// The axes of the shape placement (the placement's g_PlacementAxes), in the
// first list; it outlives the other nodes until the engine stops.
extern SceneNodeCoordSystem* CoordinateAxesNode;

std::vector<SceneNode*>& EditorOverlayList();
std::vector<SceneNode*>& EditorSceneList();
// Adds the node once.
void AddToEditorList(std::vector<SceneNode*>& list, SceneNode* node);
void RemoveFromEditorLists(SceneNode* node);

// Makes the nodes above (the axes included), adds the drawing of the two
// lists to the scene's render hooks once per scene graph, and installs the
// marker interface. Nodes made earlier are deleted first.
void CreateEditorMarkerNodes();
// Deletes every node but the axes, empties the lists and removes the marker
// interface.
void DeleteEditorMarkerNodes();
void DeleteCoordinateAxesNode();

// The vertex marker's place: the position and the two directions it was last
// given (what the marker's lines are drawn from).
struct VertexMarkerPlace {
    Vec3 position;
    Vec3 ringDirection;
    Vec3 crossDirection;
};
const VertexMarkerPlace& GetVertexMarkerPlace();
// The half length of the marker's lines, in world units.
inline constexpr float VertexMarkerLength = 40.0f;

// Fills a node with a line list of position-and-colour vertices (two a line)
// and shows it; an empty list hides it.
struct ColouredVertex;
void FillLineNode(SceneNodeTriMesh& node, const std::vector<ColouredVertex>& vertices, bool overlay);

} // namespace tarvik
