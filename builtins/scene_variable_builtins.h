#pragma once
// The built-ins on scene variables: sound variables, item and light
// animations, scheduled procedure calls.
#include <cstdint>
#include <vector>

#include "language/functions/function_library.h"

namespace tarvik {

class GFXView;
class ItemLocation;

// The scene editor's walk window (the 3DEx window) as the built-ins reach
// it: which view it shows (the play-and-call animation, the avatar and the
// fades act on that view), opening it at a walking area, its rectangle, its
// replaced-a-view-window mark and its close. Without one installed no window
// is open and none opens.
class Walk3DExViews {
public:
    virtual ~Walk3DExViews() = default;
    // Null while no walk window with a view is open.
    virtual GFXView* Current3DExView() = 0;
    // A walk window is open, with or without a view.
    virtual bool IsOpen() { return Current3DExView() != nullptr; }
    // The engine's object factory and its graphics back end exist.
    virtual bool EngineRuns() { return false; }
    // Opens the walk window at the location and screen rectangle, unless one
    // is open or the location's walking area has gone.
    virtual void OpenAt(const ItemLocation& /*at*/, const int32_t /*position*/[2], const int32_t /*size*/[2]) {}
    virtual void GetRect(int32_t /*position*/[2], int32_t /*size*/[2]) {}
    virtual int32_t GetReplacedViewWindowMark() { return 0; }
    virtual void SetReplacedViewWindowMark(int32_t /*mark*/) {}
    // A close that the window may refuse.
    virtual void Close() {}
    // The window is laid out and drawn again at its next update.
    virtual void InvalidatePlacement() {}
    // The next pointer move only records where the pointer is (after a fade).
    virtual void ForgetMousePosition() {}
};
// Not owned; null removes it. Returns the previous one.
Walk3DExViews* SetWalk3DExViews(Walk3DExViews* views);
// The installed one, or null.
Walk3DExViews* Current3DExWindow();

void AddSceneVariableBuiltIns(std::vector<BuiltInEntry>& entries);
// The avatar, the walk window's view and its fades, and exclusion zones.
void AddAvatarBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
