/*
 * Sets and clears the view pointer, without creating or deleting the view.
 */
#include "world/editor/editor_view.h"

namespace tarvik {

EditorView::~EditorView() = default;

void EditorView::AttachRenderView(GFXView* view)
{
    renderView = view;
}

void EditorView::DetachRenderView()
{
    renderView = nullptr;
}

} // namespace tarvik
