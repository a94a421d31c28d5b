// The host's selection without a display: each kind of shape puts the
// document into the mode that edits it and offers that mode's panes; the
// selection flashes and the last one stops; null clears it; nothing happens
// while the builder is busy or a polygon is being drawn; an item already
// selected is selected again only when forced.
#include "engine/scene/flash_modifier.h"
#include "world/editor/editor_document.h"
#include "world/editor/editor_host.h"
#include "world/model/portal_area.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"
#include "world/model/portal_poly_object.h"
#include "world/model/portal_process_area.h"
#include "world/model/portal_stairway.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvik {
namespace {

// Drives the host's item selection and checks what reaches the document: its selected item, its
// mode and the pane requests. The recorder takes the place of the document's pane manager, so each
// request the host causes can be read back as a mode and an item. Setup starts the engine, then
// creates the document and hands it the recorder; the tests then call SelectItem on the global
// host. Host, document pointer and polygon lock are shared by the whole process, so teardown puts
// them back before the next test.
class RecordingPanes final : public ToolPaneManager {
public:
    void DeactivateAll() override {}
    void SelectPanesForShape(unsigned mode, EngineItem* selected) override { calls.push_back({mode, selected}); }
    void EnablePanes(bool) override {}
    struct Call {
        unsigned mode;
        EngineItem* selected;
    };
    std::vector<Call> calls;
};

class HostSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TheEditorHost.StartEngine(2));
        EditorDocumentPointer = new CEditorDocument;
        auto recording = std::make_unique<RecordingPanes>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The document owns the recorder from then on, so this pointer is good only until TearDown
        // deletes the document.
        panes = recording.get();
        EditorDocumentPointer->paneManager = std::move(recording);
    }
    void TearDown() override
    {
        // Reset here and not at the end of a test, since a failed ASSERT leaves the test body
        // early. The second test also ends in polygon mode with the lock still on.
        TheEditorHost.builderBusy = false;
        PolygonEditLock = false;
        TheEditorHost.currentItem = nullptr;
        delete EditorDocumentPointer;
        EditorDocumentPointer = nullptr;
        TheEditorHost.StopEngine();
    }
    static int FlashMode(EngineItem* item)
    {
        // An item without a flash modifier gives null and is reported as -1, which differs from
        // the modes 1 and 3 that the tests look for.
        auto* flash = static_cast<NodeModifierFlash*>(item->GetFlashModifier(false));
        return flash ? flash->mode : -1;
    }
    CEditorDocument& Document() { return *EditorDocumentPointer; }
    RecordingPanes* panes = nullptr;
};

TEST_F(HostSelection, EachKindEntersTheModeThatEditsIt)
{
    ShapeContext context;
    std::vector<std::unique_ptr<PortalShape>> shapes;
    shapes.push_back(std::make_unique<PortalGround>(context, 400.0f, 400.0f, true));
    shapes.push_back(std::make_unique<PortalArea>(context));
    shapes.push_back(std::make_unique<PortalStairway>(context, true));
    shapes.push_back(std::make_unique<PortalPolyObject>(context));
    shapes.push_back(std::make_unique<PortalProcessArea>(context, true));
    shapes.push_back(std::make_unique<PortalPipe>(context));
    shapes.push_back(std::make_unique<PortalEmpty>(context, false, false));
    // Runs parallel to the shapes above: modes[i] belongs to shapes[i], so index 2 pairs the
    // stairway with ModeStairway. A new kind needs an entry at the same index in both.
    const unsigned modes[] = {ModeGround, ModeEditArea, ModeStairway, ModeEditPolyObject,
                              ModeProcessArea, ModePipes, ModeDefault};
    PortalShape* previous = nullptr;
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        PortalShape* shape = shapes[i].get();
        // Emptied on each round so that the check for a call below cannot be met by the previous
        // shape's selection.
        panes->calls.clear();
        TheEditorHost.SelectItem(shape, false);
        EXPECT_EQ(Document().selectedItem, shape);
        EXPECT_EQ(TheEditorHost.currentItem, shape);
        EXPECT_EQ(Document().GetMode(), modes[i]);
        // The mode's panes are chosen for the new selection.
        ASSERT_FALSE(panes->calls.empty());
        // Only the last call counts; one selection may ask for panes more than once on its way to
        // the final mode.
        EXPECT_EQ(panes->calls.back().mode, modes[i]);
        EXPECT_EQ(panes->calls.back().selected, shape);
        EXPECT_EQ(FlashMode(shape), 1);
        if (previous) {
            EXPECT_EQ(FlashMode(previous), 3) << "the last selection's flash ends";
        }
        previous = shape;
    }
    // The variable previous now holds the last shape, the PortalEmpty, so this also shows that
    // clearing the selection ends a flash without a new item taking over.
    TheEditorHost.SelectItem(nullptr, false);
    EXPECT_EQ(Document().selectedItem, nullptr);
    EXPECT_EQ(TheEditorHost.currentItem, nullptr);
    EXPECT_EQ(Document().GetMode(), ModeDefault);
    EXPECT_EQ(FlashMode(previous), 3);
}

TEST_F(HostSelection, BusyLockedAndRepeatedSelections)
{
    ShapeContext context;
    PortalProcessArea area(context, true);
    PortalStairway stairway(context, true);

    // Both calls are forced, which shows that a busy builder outranks force. The selection was
    // null to begin with, so it is the empty call list that proves the null request was ignored
    // too.
    TheEditorHost.builderBusy = true;
    TheEditorHost.SelectItem(&area, true);
    TheEditorHost.SelectItem(nullptr, true);
    EXPECT_EQ(Document().selectedItem, nullptr);
    EXPECT_TRUE(panes->calls.empty());
    TheEditorHost.builderBusy = false;

    TheEditorHost.SelectItem(&area, false);
    ASSERT_EQ(Document().GetMode(), ModeProcessArea);
    // A baseline, not a fixed number: how many pane calls one selection makes does not matter,
    // only whether the count grows.
    const size_t calls = panes->calls.size();
    TheEditorHost.SelectItem(&area, false);
    EXPECT_EQ(panes->calls.size(), calls) << "already selected";
    TheEditorHost.SelectItem(&area, true);
    EXPECT_GT(panes->calls.size(), calls) << "forced";

    // While a polygon is drawn its shape stays the selection, in its mode.
    Document().SetMode(ModeNewPolygon);
    // The lock is not set by the test; entering ModeNewPolygon turns it on, and the refusal below
    // depends on that.
    ASSERT_TRUE(PolygonEditLock);
    TheEditorHost.SelectItem(&stairway, true);
    EXPECT_EQ(Document().selectedItem, &area);
    EXPECT_EQ(Document().GetMode(), ModeNewPolygon);
    // Compared with "not 1" because a stairway that was never selected may have no flash modifier
    // at all, which reads as -1.
    EXPECT_NE(FlashMode(&stairway), 1);
}

} // namespace
} // namespace tarvik
