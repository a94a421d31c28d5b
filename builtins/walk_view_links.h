#pragma once
// What the 3D window built-ins ask of the 3D world editor's walk view: open it
// at a location, end it, steer, freeze and lock the walker, hide items and
// switch exclusion zones. The program's answer is the editor host's; tests
// install their own.
#include <cstdint>
#include <vector>

#include "language/functions/function_library.h"
#include "language/values/location3d.h"

namespace tarvik {

class SimObjBase;
class SoundViewer;

class WalkView3D {
public:
    virtual ~WalkView3D() = default;
    virtual bool IsOpen() = 0;
    // Opens the walk view at the screen rectangle; nothing when one is open.
    virtual void Start(bool show, const Location3D& at, const int32_t position[2], const int32_t size[2]) = 0;
    virtual void End() = 0;
    virtual void Show() = 0;
    // The open walk view's screen position and size.
    virtual void GetRect(int32_t position[2], int32_t size[2]) = 0;
    // 1 when a switch built-in opened the walk view in place of a view window.
    virtual int32_t GetReplacedViewWindowMark() = 0;
    virtual void SetReplacedViewWindowMark(int32_t mark) = 0;
    // Nothing without a walk view or for a location outside a process area with a shape.
    virtual void SetViewerPosition(const Location3D& at, bool positionOnly) = 0;
    virtual Location3D GetLastViewerPosition() = 0;
    // Above 0 the walker cannot move; 2 and above it cannot look around either.
    virtual void SetFreezeState(int32_t state) = 0;
    virtual void LockCursor(bool lock) = 0;
    // The 3D shape of the item is hidden or shown again; nothing for an item without one.
    virtual void SetItemExistence(SimObjBase* item, bool exists) = 0;
    // False when the area, its walk data or the indices are missing.
    virtual bool SetExclusionZoneState(int32_t areaId, int32_t region, int32_t zone, bool enabled) = 0;
    // The process area the walker stands in; null while no walk goes on.
    virtual const SimObjBase* AvatarArea() = 0;
};

// The installed one, else the editor host's.
WalkView3D& WalkView();
// Not owned; null puts the editor host's back. Returns the previous one.
WalkView3D* InstallWalkView3D(WalkView3D* walkView);

// The run-time's engine sounds and 3D viewer as the editor host answers them
// (the shell installs it as the object system's sound viewer).
SoundViewer& HostSoundViewer();

// The 3D window, 3DEx window and view window built-ins.
void AddWalkViewBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
