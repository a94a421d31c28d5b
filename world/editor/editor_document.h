#pragma once
// The one document of the 3D world editor: the editing mode, which decides
// the controller that receives the output window's input and the tool panes
// that are offered, the selected scene item, the links to the output window
// and the tool panes, and the three cursors the controllers show. While a
// polygon is drawn or edited the mode is locked and the rest of the user
// interface is disabled.
#include <cstdint>
#include <memory>

class wxCursor;
class wxImage;
class wxWindow;

namespace tarvik {

class EngineItem;
class PortalShape;
class wxOutputWnd;

enum EditorMode : unsigned {
    ModeDefault = 0,
    ModeNewPolygon = 1,
    ModeEditPolygon = 2,
    ModeGetWalkPosition = 3,
    ModeGround = 4,
    ModeEditArea = 5,
    ModeStairway = 6,
    ModeEditPolyObject = 7,
    ModeProcessArea = 8,
    ModePipes = 9,
};

// The tool panes as the document drives them; the panes' manager implements
// it. The document owns it.
class ToolPaneManager {
public:
    virtual ~ToolPaneManager() = default;
    virtual void DeactivateAll() = 0;
    // Offers the panes of the mode for the selected item (null for none).
    virtual void SelectPanesForShape(unsigned mode, EngineItem* selected) = 0;
    // Enables or disables the panes on offer (the walk view holds them off).
    virtual void EnablePanes(bool enable) = 0;
};

// What the next new poly object is made with; the new-poly-object dialog
// fills it and it keeps its values from one creation to the next.
struct NewPolyObjectParameters {
    int32_t WidthSegments = 0;
    int32_t HeightSegments = 1;
    int32_t EndingHeightSegments = 0;
    float Radius = 0.0f;
    float EndingRadius = 0.0f;
    float Height = 0.0f;
    float EndingHeight = 0.0f;
    int32_t PlaneWall = 0;
    bool FetchText = false;
    int32_t Kind = -1; // -1 none, 0 polygon base, 1 rounded cylinder, 2 box, 3 pyramid, 4 plane, 5 cylinder, 6 cone
    bool Arbitrary = false;
};

class CEditorDocument {
public:
    CEditorDocument();
    virtual ~CEditorDocument();
    CEditorDocument(const CEditorDocument&) = delete;
    CEditorDocument& operator=(const CEditorDocument&) = delete;

    // Does nothing while PolygonEditLock is set. Entering mode 1 or 2 sets
    // the lock, and the menus, the toolbar and the host window are disabled
    // until the lock is cleared and a mode is set again.
    void SetMode(unsigned newMode);
    unsigned GetMode() const { return mode; }
    // Shows the selection marker around the shape (hides it for an empty).
    void UpdateSelection(PortalShape* shape);

    wxOutputWnd* outputWindow = nullptr;
    std::unique_ptr<ToolPaneManager> paneManager;
    wxWindow* hostWindow = nullptr;
    NewPolyObjectParameters newPolyObjectParameters;
    int newShapeKind = 0;
    EngineItem* selectedItem = nullptr;
    std::unique_ptr<wxCursor> crossCursor;
    std::unique_ptr<wxCursor> invisibleCursor;
    const wxCursor* normalCursor = nullptr; // the stock arrow, not owned
    bool lockAtLastChange = false;

private:
    unsigned mode = ModeDefault;
    std::unique_ptr<wxImage> cursorImage; // 32 x 32, every pixel masked

public:
    const wxImage& CursorImage() const { return *cursorImage; }
};

// The current document; null while the 3D editor is not running.
inline CEditorDocument* EditorDocumentPointer = nullptr;
// Set while a polygon is drawn or edited; SetMode changes nothing while it is.
inline bool PolygonEditLock = false;

} // namespace tarvik
