/*
 * Switches the editor between its modes and fits the selection marker to the selected shape. A
 * mode change runs in a fixed order: panes off, mode stored, windows and frame controls enabled or
 * disabled, output window told, panes chosen for the new mode. The two polygon modes set a shared
 * lock that refuses further changes until it is cleared elsewhere. The marker is sized separately,
 * from the shape's kind and geometry.
 */
#include "world/editor/editor_document.h"

#include "engine/scene/scene_nodes.h"
#include "world/editor/editor_host.h"
#include "world/editor/editor_marker_nodes.h"
#include "world/editor/output_window.h"
#include "world/model/polygonal_shape.h"
#include "world/model/portal_empty.h"
#include "world/model/portal_ground.h"
#include "world/model/portal_pipe.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace tarvik {

namespace {

constexpr float SelectionMarkerSize = 10.0f;
// A pipe's marker is never thinner than this on any axis.
constexpr float PipeMarkerMinimum = 10.0f;

// Does nothing without a main frame; a frame may also lack the menu bar or the toolbar.
void EnableFrameControls(bool enable)
{
    wxFrame* frame = EditorMainFrame();
    if (!frame)
        return;
    if (wxMenuBar* menus = frame->GetMenuBar()) {
        for (size_t i = 0; i < menus->GetMenuCount(); ++i)
            menus->EnableTop(i, enable);
    }
    if (wxToolBar* toolbar = frame->GetToolBar())
        toolbar->Enable(enable);
}

} // namespace

CEditorDocument::CEditorDocument()
    : cursorImage(std::make_unique<wxImage>(32, 32, true))
{
    // Black everywhere with black as the mask colour: every pixel is transparent.
    cursorImage->SetMaskColour(0, 0, 0);
    cursorImage->SetMask(true);
    // Cursors need the toolkit; a document made without one has none.
    if (!wxTheApp)
        return;
    crossCursor = std::make_unique<wxCursor>(wxCURSOR_CROSS);
    // Made after the mask is set, since the cursor takes its transparency from the image.
    invisibleCursor = std::make_unique<wxCursor>(*cursorImage);
    normalCursor = wxSTANDARD_CURSOR;
}

CEditorDocument::~CEditorDocument() = default;

void CEditorDocument::SetMode(unsigned newMode)
{
    // Refuses even the present mode while the lock is set, so whoever ends a polygon edit must
    // clear the lock before calling this.
    if (PolygonEditLock)
        return;
    if (paneManager)
        paneManager->DeactivateAll();
    mode = newMode;
    if (hostWindow)
        hostWindow->Enable(true);
    if (mode == ModeNewPolygon || mode == ModeEditPolygon) {
        PolygonEditLock = true;
        if (hostWindow)
            hostWindow->Enable(false);
    }
    // The frame controls are touched only when the lock differs from the last change. Entering a
    // polygon mode disables them; the first change after the lock is cleared enables them again,
    // and later changes between other modes leave them alone.
    if (PolygonEditLock != lockAtLastChange)
        EnableFrameControls(!PolygonEditLock);
    lockAtLastChange = PolygonEditLock;
    if (SelectionBoxNode)
        SelectionBoxNode->hidden = false;
    if (outputWindow)
        outputWindow->OnModeChanged();
    if (paneManager)
        paneManager->SelectPanesForShape(mode, selectedItem);
}

void CEditorDocument::UpdateSelection(PortalShape* shape)
{
    if (!shape)
        return;
    // A face picked on an earlier selection is not this shape's.
    if (auto* polygonal = dynamic_cast<PolygonalPortalShape*>(shape);
        FaceHighlightNode && (!polygonal || polygonal->currentFace == -3))
        FaceHighlightNode->hidden = true;
    // An empty shape has no extent to mark. SetMode shows the box again, so the hiding lasts only
    // until the next mode change.
    if (dynamic_cast<PortalEmpty*>(shape)) {
        if (SelectionBoxNode)
            SelectionBoxNode->hidden = true;
        return;
    }
    Vec3 anchor;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (auto* ground = dynamic_cast<PortalGround*>(shape)) {
        const Vec3& p0 = ground->corners[0];
        const Vec3& p1 = ground->corners[1];
        const Vec3& p3 = ground->corners[3];
        anchor = ground->GetCenter();
        x = (p1 - p0).Length();
        z = (p1 - p3).Length();
        // A ground is flat, so the marker's height comes from its shorter side: 80 by 40 gives 5.
        y = 0.125f * std::min(x, z);
    } else if (auto* pipe = dynamic_cast<PortalPipe*>(shape)) {
        Vec3 low = pipe->path.front().position;
        Vec3 high = low;
        for (const PipePoint& point : pipe->path) {
            low = Vec3(std::min(low.x, point.position.x), std::min(low.y, point.position.y),
                       std::min(low.z, point.position.z));
            high = Vec3(std::max(high.x, point.position.x), std::max(high.y, point.position.y),
                        std::max(high.z, point.position.z));
        }
        // The marker starts at the low corner of the box around the path points. A level pipe from
        // (0, 50, 0) to (200, 50, 0) would have no height or depth, so its size becomes 200 by 10
        // by 10.
        anchor = low;
        x = std::max(high.x - low.x, PipeMarkerMinimum);
        z = std::max(high.z - low.z, PipeMarkerMinimum);
        y = std::max(high.y - low.y, PipeMarkerMinimum);
    } else {
        const Vec3 a = shape->GetBaseCorner0();
        const Vec3 b = shape->GetBaseCorner1();
        anchor = a;
        // The differences keep their sign, so x and z run from the first base corner towards the
        // second, whichever way that lies. The height is a length and is never negative.
        x = b.x - a.x;
        z = b.z - a.z;
        y = (shape->GetCeilingPoint(true) - shape->GetFloorPoint(true)).Length();
    }
    if (outputWindow)
        outputWindow->ShowSelectionMarker(anchor, SelectionMarkerSize, x, y, z);
}

} // namespace tarvik
