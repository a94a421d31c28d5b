/*
 * Paints display elements into images for text planes by way of each element's own display window.
 * MakeWindow gives an element its window, AttachOrRedraw first ties the two together and on later
 * calls updates the window, and Paint draws the content into a square bitmap. Until the window is
 * attached to that very element, Paint returns an invalid image.
 */
#include "app/views/text_plane_painter.h"

#include "app/views/display_element_window.h"
#include "world/model/text_plane_painter.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

namespace tarvik {

namespace {

class DisplayWindowPainter final : public TextPlanePainter {
public:
    bool MakeWindow(NODrawingData& element) override
    {
        // False also means that there was nothing to make: true is kept for a call that made a
        // usable display window.
        if (element.window)
            return false;
        ElementWindowFactory* factory = GetElementWindowFactory();
        if (!factory)
            return false;
        element.window = factory->MakeElementWindow(&element);
        return DisplayWindowOf(&element) != nullptr;
    }

    bool AttachOrRedraw(NODrawingData& element, void* context) override
    {
        wxDisplayNO* window = DisplayWindowOf(&element);
        if (!window)
            return false;
        if (window->GetElement() != &element) {
            window->Attach(context, element.owner, &element);
            // Attaching is all that this call does; only a later call, with the element in place,
            // reports the result of Update.
            return false;
        }
        return window->Update(false);
    }

    wxImage Paint(NODrawingData& element, int edge) override
    {
        wxDisplayNO* window = DisplayWindowOf(&element);
        if (!window || window->GetElement() != &element || edge <= 0)
            return wxImage();
        window->ApplyAttributes(); // the element's font, as the element now has it
        wxBitmap bitmap(edge, edge);
        if (!bitmap.IsOk())
            return wxImage();
        wxMemoryDC dc(bitmap);
        // Kinds that the window draws only on screen (pictures, videos) show
        // their background rather than whatever the bitmap held.
        const wxColour background = window->GetBackground().IsOk() ? window->GetBackground() : *wxWHITE;
        dc.SetPen(wxPen(background));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, edge, edge);
        window->DrawContent(dc, bitmap, wxRect(0, 0, edge, edge));
        // The bitmap has to leave the device context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
};

} // namespace

void InstallTextPlanePainter()
{
    static DisplayWindowPainter painter;
    SetTextPlanePainter(&painter);
}

} // namespace tarvik
