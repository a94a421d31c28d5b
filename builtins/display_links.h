#pragma once
// What the 2D display built-ins ask of the layers above them: the current
// picture of the operator displays (the picture views implement it), the 3D
// world editor's item existence and the scene's flag rotation. Each has a
// default that acts as if nothing were open, so the built-ins run without a
// display; the program installs the real ones at start-up.
#include <cstdint>

namespace tarvik {

class ItemShape;

class DisplayPictures {
public:
    virtual ~DisplayPictures() = default;
    // The current picture shows a 2D display.
    virtual bool Current2D() { return false; }
    // The current 2D picture shows the area of that item at its next redraw.
    virtual void SetDisplayItem(int32_t /*itemId*/) {}
    // The id of the process area the current 2D picture shows; 0 for none.
    virtual int32_t DisplayedAreaId() { return 0; }
    // Through the window of the current picture; false when there is no
    // current picture at all.
    virtual bool SetChangeZone(int32_t /*zone*/, int32_t /*itemId*/) { return false; }
    virtual bool ClearChangeZone(int32_t /*zone*/) { return false; }
    // The grid steps of the user options.
    virtual void GridSteps(int32_t& width, int32_t& height)
    {
        width = 10;
        height = 10;
    }
};
DisplayPictures& Pictures();
// Installs `pictures` (not owned; null restores the default); returns the previous one.
DisplayPictures* InstallDisplayPictures(DisplayPictures* pictures);

// The 3D world editor's and the scene's side of the display built-ins.
class DisplayWorld {
public:
    virtual ~DisplayWorld() = default;
    // Hides or shows an item's 3D shape (null does nothing).
    virtual void Set3DItemExistence(ItemShape* /*shape*/, bool /*exists*/) {}
    // Turns every flag of the scene towards the angle.
    virtual void RotateFlags(int32_t /*angle*/, int32_t /*degreesPerSecond*/) {}
};
DisplayWorld& World();
DisplayWorld* InstallDisplayWorld(DisplayWorld* world);

} // namespace tarvik
