#pragma once
// The base of the editor's 3D windows: a window the engine may ask to
// redraw, holding the engine view it shows while one is attached.
#include "engine/render/redraw_hold.h"

namespace tarvik {

class GFXView;

class EditorView : public RedrawableWindow {
public:
    EditorView() = default;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;
    ~EditorView() override;

    // The view is not owned: the graphics back end deletes its views.
    void AttachRenderView(GFXView* view);
    void DetachRenderView();
    GFXView* GetRenderView() const { return renderView; }

private:
    GFXView* renderView = nullptr;
};

} // namespace tarvik
