/*
 * Registers a maker that wraps wxAVIPlayer in the ElementVideoPlayer interface, so that element
 * windows can play a video without knowing the player class. InstallVideoPlayer has to run before
 * the first video is wanted, since element windows open none without a maker.
 */
#include "app/video_player_link.h"

#include <memory>
#include <string>

#include "app/views/display_element_window.h"
#include "world/editor/avi_player.h"

namespace tarvik {

namespace {

class ElementAviPlayer final : public ElementVideoPlayer {
public:
    ElementAviPlayer(wxWindow* parent, const std::string& path) : player_(parent, path, true) {}
    bool IsValid() const override { return player_.IsOk(); }

private:
    wxAVIPlayer player_;
};

} // namespace

void InstallVideoPlayer()
{
    SetVideoPlayerMaker([](wxWindow* parent, const std::string& path) -> std::unique_ptr<ElementVideoPlayer> {
        return std::make_unique<ElementAviPlayer>(parent, path);
    });
}

} // namespace tarvik
