#pragma once
// Pane 9 ("Images"): the pictures the selected shape shows. For a text plane
// (a poly object showing a 2D element's picture) the text scale, the size of
// the painted texture and a fit of the text on the plane; for every polygonal
// shape the list of its faces with their materials, the chosen face's image
// shown beside it. Choosing a face makes it the face the Textures pane edits.
#include "world/editor/panels/panel_factory.h"

class wxChoice;
class wxListBox;
class wxStaticBitmap;
class wxTextCtrl;

namespace tarvik {

class PolygonalPortalShape;
class PortalPolyObject;
class PortalShape;

// The painted text's texture sizes offered, smallest first.
inline constexpr int TextTextureSizes[7] = {64, 128, 256, 512, 1024, 2048, 4096};

class wxImagesDialog : public wxFormPanel {
public:
    wxImagesDialog(wxWindow* parent, CEditorDocument* document);

    void UpdateFromShape();
    void OnPaneActivated() override { UpdateFromShape(); }

private:
    PortalShape* Selection() const;
    PortalPolyObject* TextPlane() const;
    void TextChanged(PortalPolyObject& plane);
    void ShowFaceImage(PolygonalPortalShape* shape, int32_t face);

    CEditorDocument* document;
    bool updating = false;
    wxTextCtrl* textScale = nullptr;
    wxChoice* textureSize = nullptr;
    wxListBox* faces = nullptr;
    wxStaticBitmap* faceBitmap = nullptr;
};

} // namespace tarvik
