#pragma once
// The pictures of the main toolbar's tools: our own small SVG drawings, one
// per command, drawn at the toolbar's size by wxWidgets.
#include <wx/bmpbndl.h>

namespace tarvik {

// The picture of the tool with command id `id`; an empty bundle for an id without one.
wxBitmapBundle ToolIcon(int id);

} // namespace tarvik
