#pragma once
// Base of every view that the command hub notifies. A view joins the hub's
// list when it is constructed and leaves it when it is destroyed; the hub never
// owns views.
#include "app/notification_codes.h"

namespace tarvik {

class wxTarvikView {
public:
    wxTarvikView();
    virtual ~wxTarvikView();
    wxTarvikView(const wxTarvikView&) = delete;
    wxTarvikView& operator=(const wxTarvikView&) = delete;

    virtual void OnNotify(const NotificationCode* code) = 0;
};

} // namespace tarvik
