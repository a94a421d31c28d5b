#pragma once
// A video played inside a window: a wxMediaCtrl child (GStreamer) that opens
// one local file, takes the video's natural size when it has loaded, either
// zooms itself to fit the parent (centred) or sizes the parent to the video,
// and plays. Loading is asynchronous, so the fit happens when the video's
// size becomes known, not in the constructor.
#include <string>

#include <wx/weakref.h>

class wxMediaCtrl;
class wxMediaEvent;
class wxWindow;

namespace tarvik {

class wxAVIPlayer {
public:
    wxAVIPlayer(wxWindow* parent, const std::string& fileName, bool fit);
    virtual ~wxAVIPlayer();
    wxAVIPlayer(const wxAVIPlayer&) = delete;
    wxAVIPlayer& operator=(const wxAVIPlayer&) = delete;

    // True when the file was readable and the media control accepted it.
    // The caller keeps the player only then.
    bool IsOk() const;

    // The video window (null when the player is not OK or its parent took it).
    wxMediaCtrl* GetControl() const;
    // The zoom applied by the fit in whole percent; 0 before the video's
    // size is known or without the fit.
    int GetZoom() const { return zoom_; }
    // The video's size is known and playing was asked for.
    bool IsStarted() const { return started_; }
    // The video failed after it was accepted; its window is hidden.
    bool HasFailed() const { return failed_; }

private:
    void OnMediaEvent(wxMediaEvent& event);
    void Start();

    wxWeakRef<wxWindow> parent_;
    wxWeakRef<wxWindow> control_; // a wxMediaCtrl; its parent may destroy it first
    bool fit_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    int zoom_ = 0;
};

} // namespace tarvik
