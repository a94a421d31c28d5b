// The editor's overlay nodes: made hidden and left out of walk views, in
// their lists, installed as the polygonal shapes' markers while they exist,
// and gone with the marker interface afterwards.
#include "engine/render/dummy_backend.h"
#include "engine/scene/scene_nodes.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/model/editor_markers.h"
#include "world/model/portal_positionable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik {
namespace {

// Creates the editor's overlay nodes through a dummy object factory and follows them until they
// are deleted. The nodes, the two scene lists, the factory and the installed marker interface are
// globals, so the fixture swaps in its factory before a test creates nodes. Its destructor deletes
// the nodes first and only then puts the earlier factory back. One test covers the whole life of
// the nodes, the other a marker interface that someone else has installed.
class EditorMarkerNodesTest : public ::testing::Test {
protected:
    EditorMarkerNodesTest() : previousFactory(TheObjectFactory)
    {
        factory = new ObjectFactoryDummy(&gfx, nullptr);
        TheObjectFactory = factory;
    }
    ~EditorMarkerNodesTest() override
    {
        // Runs even after a failed ASSERT. The first test has already deleted both by then, so the
        // two functions must accept being called again with nothing left to delete.
        DeleteEditorMarkerNodes();
        DeleteCoordinateAxesNode();
        TheObjectFactory = previousFactory;
        delete factory;
    }
    static bool Listed(const std::vector<SceneNode*>& list, SceneNode* node)
    {
        return std::find(list.begin(), list.end(), node) != list.end();
    }

    // The factory is given this object's address. Members are destroyed after the destructor body,
    // so gfx is still there when the factory is deleted.
    GFX_Dummy gfx{nullptr};
    ObjectFactory* previousFactory;
    ObjectFactoryDummy* factory = nullptr;
};

TEST_F(EditorMarkerNodesTest, TheNodesStartHiddenInTheirListsAndServeAsTheShapesMarkers)
{
    CreateEditorMarkerNodes();
    struct Case {
        const char* what;
        SceneNode* node;
        const std::vector<SceneNode*>* list; // null: in no list (yet)
    };
    const Case cases[] = {
        {"grid", EditFloorNode, &EditorOverlayList()},
        {"face highlight", FaceHighlightNode, &EditorSceneList()},
        {"edit lines", EditLineNode, &EditorOverlayList()},
        {"selection marker", SelectionBoxNode, nullptr},
        {"vertex marker", VertexMarkerNode, &EditorOverlayList()},
        {"opening preview", OpeningPreviewNode, &EditorOverlayList()},
        {"axes", CoordinateAxesNode, &EditorOverlayList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.node, nullptr);
        EXPECT_TRUE(c.node->hidden);
        EXPECT_TRUE(c.node->hiddenAlt) << "a walk view leaves it out";
        // Both lists are checked for each node, so one placed in the wrong list or in both fails.
        // A null list expects the node in neither.
        EXPECT_EQ(Listed(EditorOverlayList(), c.node), c.list == &EditorOverlayList());
        EXPECT_EQ(Listed(EditorSceneList(), c.node), c.list == &EditorSceneList());
    }

    // The placement places and shows the one axes node the editor draws.
    EXPECT_EQ(static_cast<SceneNode*>(g_PlacementAxes), static_cast<SceneNode*>(CoordinateAxesNode));

    EditorMarkers* markers = GetEditorMarkers();
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->FaceHighlight(), FaceHighlightNode);
    EXPECT_EQ(markers->OpeningPreview(), OpeningPreviewNode);
    // A vertex marker of two tangents is two lines through the vertex; the
    // shape shows it separately.
    markers->PlaceVertexMarker(Vec3(10.0f, 0.0f, 5.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    // Two points for each of the two lines.
    EXPECT_EQ(VertexMarkerNode->GetVertexCount(), 4u);
    EXPECT_EQ(VertexMarkerNode->primitiveKind, 2);
    EXPECT_TRUE(VertexMarkerNode->hidden);
    markers->SetVertexMarkerHidden(false);
    EXPECT_FALSE(VertexMarkerNode->hidden);
    EXPECT_EQ(GetVertexMarkerPlace().position, Vec3(10.0f, 0.0f, 5.0f));
    // A corner vertex has no tangents: nothing to draw.
    markers->PlaceVertexMarker(Vec3(), Vec3(), Vec3());
    // The marker was shown a few lines earlier, so being hidden now is the effect of placing it
    // with zero tangents.
    EXPECT_TRUE(VertexMarkerNode->hidden);

    DeleteEditorMarkerNodes();
    EXPECT_EQ(GetEditorMarkers(), nullptr);
    EXPECT_EQ(FaceHighlightNode, nullptr);
    EXPECT_EQ(SelectionBoxNode, nullptr);
    // The axes node was in this list as well, so its entry goes here although the node itself
    // lives on until DeleteCoordinateAxesNode.
    EXPECT_TRUE(EditorOverlayList().empty());
    EXPECT_TRUE(EditorSceneList().empty());
    EXPECT_NE(CoordinateAxesNode, nullptr) << "the axes go with the engine's stop";
    // The placement shares this node, so its pointer has to be cleared with it or it would be left
    // dangling.
    DeleteCoordinateAxesNode();
    EXPECT_EQ(g_PlacementAxes, nullptr);
}

TEST_F(EditorMarkerNodesTest, AnotherInstalledMarkerInterfaceIsLeftInPlace)
{
    CreateEditorMarkerNodes();
    struct Other : EditorMarkers {
        void PlaceVertexMarker(const Vec3&, const Vec3&, const Vec3&) override {}
        void SetVertexMarkerHidden(bool) override {}
        SceneNodeTriMesh* FaceHighlight() override { return nullptr; }
        SceneNodeTriMesh* OpeningPreview() override { return nullptr; }
        Vec4 FaceHighlightColour() const override { return {}; }
    } other;
    // Returns the interface installed until now, which shows that creating the nodes had installed
    // one.
    EditorMarkers* ours = SetEditorMarkers(&other);
    EXPECT_NE(ours, nullptr);
    DeleteEditorMarkerNodes();
    // Deleting the nodes removes the marker interface only if it is still their own.
    EXPECT_EQ(GetEditorMarkers(), &other);
    // The replacement is a local of this test, so the global must let go of it before the body
    // ends; the fixture's destructor runs after that.
    SetEditorMarkers(nullptr);
}

} // namespace
} // namespace tarvik
