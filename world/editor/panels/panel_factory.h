#pragma once
// The tool panels that the panes hold, each built from its form.
#include "world/editor/panels/tool_panes.h"

#include <wx/xrc/xmlres.h>

namespace tarvik {

// A panel loaded from its form; without the forms (a program that did not
// load them) it is an empty panel and every control it looks up is null.
class wxFormPanel : public wxCustomPanel {
public:
    wxFormPanel(wxWindow* parent, const char* resource);

    template <class Control>
    Control* Find(const char* name) const
    {
        return dynamic_cast<Control*>(FindWindow(XRCID(name)));
    }
    // Binds a handler to the named control's event.
    template <class Event, class Handler>
    void BindControl(const wxEventTypeTag<Event>& type, const char* name, Handler handler)
    {
        Bind(type, handler, XRCID(name));
    }
};

// The panel of a pane, as the pane table gives it.
wxCustomPanel* MakeToolPanel(int paneId, wxWindow* parent, CEditorDocument* document);

} // namespace tarvik
