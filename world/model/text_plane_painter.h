#pragma once
// What a text plane asks of the 2D display element whose live picture it
// shows: the element's display window, its binding or redraw, and a painting
// of it into a square picture. The picture views install the painter at
// start-up (app/views/text_plane_painter.h); without one, text planes stay
// blank and every refresh answers that nothing changed.
#include <wx/image.h>

namespace tarvik {

class NODrawingData;

class TextPlanePainter {
public:
    virtual ~TextPlanePainter() = default;
    // Gives the element a display window when it has none; true when one was made.
    virtual bool MakeWindow(NODrawingData& element) = 0;
    // Binds the element's window to the element, with context as the one who
    // attached it, when it shows anything else (false); otherwise brings it up
    // to date and answers whether its picture changed.
    virtual bool AttachOrRedraw(NODrawingData& element, void* context) = 0;
    // The element in its own font, painted into an edge x edge picture; an
    // invalid image when the element cannot be painted.
    virtual wxImage Paint(NODrawingData& element, int edge) = 0;
};

TextPlanePainter* GetTextPlanePainter();
// Installs the painter (null removes it) and returns the previous one.
TextPlanePainter* SetTextPlanePainter(TextPlanePainter* painter);

} // namespace tarvik
