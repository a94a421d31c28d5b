#include "world/editor/avi_player.h"

#include <algorithm>
#include <array>

#include <unistd.h>

#include <wx/mediactrl.h>
#include <wx/window.h>

namespace tarvik {

namespace {

// The events through which the control reports its loading and playing.
const std::array<wxEventTypeTag<wxMediaEvent>, 4>& MediaEvents()
{
    static const std::array<wxEventTypeTag<wxMediaEvent>, 4> events{wxEVT_MEDIA_LOADED, wxEVT_MEDIA_STATECHANGED,
                                                                    wxEVT_MEDIA_FINISHED, wxEVT_MEDIA_STOP};
    return events;
}

} // namespace

wxAVIPlayer::wxAVIPlayer(wxWindow* parent, const std::string& fileName, bool fit)
    : parent_(parent), fit_(fit)
{
    if (!parent || access(fileName.c_str(), R_OK) != 0)
        return;
    auto* control = new wxMediaCtrl;
    // Made at the default size, so that its best size stays the video's own
    // (an initial size would become its minimum), then tiny until the video's
    // size is known and the fit gives it its place.
    if (!control->Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                         wxMEDIABACKEND_GSTREAMER)) {
        delete control;
        return;
    }
    control->SetSize(0, 0, 1, 1);
    for (const auto& type : MediaEvents())
        control->Bind(type, &wxAVIPlayer::OnMediaEvent, this);
    if (!control->Load(wxString::FromUTF8(fileName.c_str()))) {
        control->Destroy();
        return;
    }
    control_ = control;
}

wxAVIPlayer::~wxAVIPlayer()
{
    if (wxMediaCtrl* control = GetControl()) {
        for (const auto& type : MediaEvents())
            control->Unbind(type, &wxAVIPlayer::OnMediaEvent, this);
        control->Stop();
        control->Destroy();
    }
}

bool wxAVIPlayer::IsOk() const
{
    return control_.get() != nullptr;
}

wxMediaCtrl* wxAVIPlayer::GetControl() const
{
    return static_cast<wxMediaCtrl*>(control_.get());
}

void wxAVIPlayer::OnMediaEvent(wxMediaEvent& event)
{
    event.Skip();
    wxMediaCtrl* control = GetControl();
    // The parent (and with it the control) may be on its way out before the
    // video has loaded: nothing is sized or played then.
    if (!control || !parent_ || parent_->IsBeingDeleted() || control->IsBeingDeleted() || failed_)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MEDIA_FINISHED) {
        finished_ = true; // the last frame stays
        return;
    }
    if (type == wxEVT_MEDIA_STOP) {
        // The end of the stream is announced while the control still plays
        // (the finished event follows); a stream that fails has stopped
        // already when it says so.
        if (!finished_ && control->GetState() != wxMEDIASTATE_PLAYING) {
            failed_ = true;
            control->Hide();
        }
        return;
    }
    if (!started_)
        Start();
}

void wxAVIPlayer::Start()
{
    wxMediaCtrl* control = GetControl();
    // The back end knows the natural size only once the stream is prerolled,
    // which may come after the loaded event.
    const wxSize natural = control->GetBestSize();
    if (natural.x <= 0 || natural.y <= 0)
        return;
    started_ = true;
    const int w = natural.x, h = natural.y;
    if (fit_) {
        const wxSize client = parent_->GetClientSize();
        const long long W = client.x, H = client.y;
        // W / H >= w / h, compared without rounding.
        const long long percent = W * h >= w * H ? H * 100 / h : W * 100 / w;
        zoom_ = static_cast<int>(std::max(1LL, percent));
        const int width = static_cast<int>(static_cast<long long>(w) * zoom_ / 100);
        const int height = static_cast<int>(static_cast<long long>(h) * zoom_ / 100);
        control->SetSize(static_cast<int>(W / 2 - width / 2), static_cast<int>(H / 2 - height / 2), width, height);
    } else {
        parent_->SetSize(wxSize(w, h));
        control->SetSize(0, 0, w, h);
    }
    control->Play();
}

} // namespace tarvik
