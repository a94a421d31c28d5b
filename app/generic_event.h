#pragma once
// The event that picture code hands straight to a picture view's handler to
// show an item (action 1) or apply a value to it (action 2).
#include <cstdint>

#include <wx/event.h>

namespace tarvik {

class GenericEvent : public wxEvent {
public:
    explicit GenericEvent(int32_t action) : wxEvent(0, wxEVT_NULL), action(action) {}
    wxEvent* Clone() const override;

    void* payload = nullptr;
    int32_t value = 0;
    int32_t action;
    // The pictures' events carry ids: action 1 the area (value), action 2 the
    // element's owner (value) and the element (secondValue).
    int32_t secondValue = 0;
};

} // namespace tarvik
