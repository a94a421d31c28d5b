#pragma once
// How an item is shown: its rectangle on a 2D display, picture, fill colour,
// the display elements that show its variables, its own procedure list, its
// process-area entries, the picture window while a display shows it, and the
// 3D shape that stands for it in the portal world.
//
// Body (inside the item's body): long flags; long left, top, right, bottom;
// long red, green, blue; long style; the picture as a material reference;
// long value120.
// References: long element count; each element's record; short 1 + 3D shape
// or short 0; long area-entry count; per entry long area id, long 0, float;
// the procedure list.
#include "core/archive/archive.h"
#include "language/values/scene_links.h"
#include "simulation/objects/program_block.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class wxWindow;

namespace tarvik {

class NODrawingData;
class NumObj;
class ProcessArea;
class ScopeChain;
class SOBDrawingData;
class SimObj;
class SimObjBase;
class SimulationObjectSystem;

// The 3D shape of an item, as the portal world keeps it. The 3D world editor
// installs the shape services; without them items have no 3D shape.
class NODrawingData;

class ItemShape {
public:
    virtual ~ItemShape() = default;
    // The display element that shows this shape, told on load and cleared
    // when the element goes (a shape the scene keeps outlives its element).
    virtual void LinkElement(NODrawingData* /*element*/) {}
};

class ItemShapeServices {
public:
    virtual ~ItemShapeServices() = default;
    virtual void WriteItemShape(Archive& ar, const ItemShape& shape) = 0;
    virtual std::unique_ptr<ItemShape> ReadItemShape(Archive& ar, float version, SimObjBase* owner) = 0;
    // The empty shape made for an item that has none (marked when the item is an area).
    virtual std::unique_ptr<ItemShape> MakeEmptyShape(SimObjBase* owner, bool isProcessArea) = 0;
    virtual std::unique_ptr<ItemShape> CopyShape(const ItemShape& shape, SimObjBase* owner, bool link) = 0;
    // Places a new item's 3D shape under its process area's scene node, or under the world root.
    virtual void HangItemUnderArea(SimObjBase* item) = 0;
};
ItemShapeServices* GetItemShapeServices();
ItemShapeServices* SetItemShapeServices(ItemShapeServices* services);

// The picture window while a display shows the item (the picture views implement it).
class ItemWindow {
public:
    virtual ~ItemWindow() = default;
    virtual bool IsShown() const = 0;
    virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void ShowPicture(const MaterialId& picture) = 0;
    virtual void SetColour(int32_t r, int32_t g, int32_t b) = 0;
    virtual void SetStyle(int32_t style) = 0;

    // What a 2D picture asks of the image window of an item it shows.
    struct Rect { int32_t x = 0, y = 0, width = 0, height = 0; };
    virtual void GetImageSize(int32_t& width, int32_t& height) const { width = height = 0; }
    // Makes the native window as a child of `parent` at the rectangle.
    virtual void Create(wxWindow* /*parent*/, const Rect& /*rect*/) {}
    virtual void Show(bool /*show*/) {}
    virtual Rect GetRect() const { return {}; }
    virtual void Raise() {}
    virtual void Redraw() {}
};

// Makes the image window of an item for a picture: the item's own picture,
// the item's id and the drawing the window works on. The picture views
// install it; without one items have no image window.
class ItemWindowFactory {
public:
    virtual ~ItemWindowFactory() = default;
    virtual std::unique_ptr<ItemWindow> MakeItemWindow(const MaterialId& picture, int32_t itemId,
                                                       SOBDrawingData* drawing) = 0;
};
ItemWindowFactory* GetItemWindowFactory();
ItemWindowFactory* SetItemWindowFactory(ItemWindowFactory* factory); // returns the previous one

class SOBDrawingData {
public:
    enum Flags : int32_t {
        kFlagCopyKept = 0x1,
        kFlagTookRect = 0x2,
        kFlagCustomSize = 0x4,
        kFlagMarked = 0x8, // on a picture's copy: shown in a change zone
        kFlagLocalColour = 0x10,
        kFlagOverlaps = 0x40,
        kFlagOldLayout = 0x400,
        kFlagLibrary = 0x1000,
    };

    SOBDrawingData();
    ~SOBDrawingData();
    SOBDrawingData(const SOBDrawingData&) = delete;
    SOBDrawingData& operator=(const SOBDrawingData&) = delete;

    void SetOwner(SimObjBase* item);
    void Clear(bool keepWindow, bool keepMarked);
    NODrawingData* AddElement();
    void RemoveElement(NODrawingData* element);
    void RemoveElementsOf(const SimObjBase* item);
    // Removes the elements that belong to the area's display (external elements of it).
    void RemoveElementsShowingArea(const ProcessArea* area);
    NODrawingData* FindElementById(int32_t elementId) const;
    NODrawingData* FirstElement() const;
    NODrawingData* NextElement(const NODrawingData* element) const;
    size_t ElementCount() const { return elements.size(); }
    ProcessArea* TopArea(const NODrawingData* element) const;

    void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void MoveTo(int32_t x, int32_t y);
    void SetSize(int32_t w, int32_t h);
    struct Rect { int32_t x, y, width, height; };
    static Rect SnapToGrid(int anchor, Rect rect, int32_t gridX, int32_t gridY);
    void SetPicture(const MaterialId& material);
    const MaterialId& GetPicture() const { return picture; }
    void SetColour(int32_t r, int32_t g, int32_t b);
    void SetStyle(int32_t n);
    void SetCustomSize(bool on);
    void GetExtent(int32_t& outRight, int32_t& outBottom) const;
    void MarkBoundVariablesUsed();
    void OnVariableRemoved(NumObj* variable);
    // The same for many variables, items or areas at once (an item with many
    // variables, or a whole configuration, going away): each element and
    // member is looked at once.
    void OnVariablesRemoved(const std::unordered_set<const NumObj*>& variables);
    void RemoveElementsOfAny(const std::unordered_set<const SimObjBase*>& items);
    void RemoveElementsShowingAreas(const std::unordered_set<const ProcessArea*>& areas);
    void OnVariableChanged(int32_t a, int32_t b);
    void OnVariableReplaced(NumObj* old, NumObj* replacement);
    std::pair<ProcessArea*, float> AreaEntry(int index) const;
    // Asks each element in order to remove its drawn shape `number`; true at the first that had it.
    bool RemoveDrawnShape(int32_t number);
    void CopyFrom(const SOBDrawingData* source, ScopeChain* scopeChain, bool keepMarked, bool takeRect,
                  bool hiddenSet, int elementOption, SimulationObjectSystem* listOption, int shapeMode,
                  bool copyPicture, bool takeSourcePosition);

    void Save(Archive& ar) const;
    void Load(Archive& ar, float version);
    void Serialize2(Archive& ar, SimulationObjectSystem* system, const void* exportContext);
    void Deserialize2(Archive& ar, SimulationObjectSystem* system, void* context, float version, bool copying);

    int32_t lastElementId = 0;
    SimObjBase* owner = nullptr;
    std::vector<std::unique_ptr<NODrawingData>> elements; // front is the first element
    std::vector<std::pair<ProcessArea*, float>> areaEntries;
    ProcedureList procedures;
    int32_t flags = kFlagOldLayout;
    int32_t value120 = 0;
    int32_t left = -99999, top = -99999, right = -99999, bottom = -99999;
    int32_t red = 0, green = 0, blue = 0;
    int32_t style = 1; // the drawing kind; kStyleInline draws an area's members on its owner's picture
    static constexpr int32_t kStyleInline = 5;
    int32_t orderNumber = -1; // drawing order on a picture; session only, below 0 for new drawings
    MaterialId picture;
    std::unique_ptr<ItemShape> shape3D;
    ItemWindow* window = nullptr; // the display code's; not owned here
    int32_t centreX = 0, centreY = 0;

private:
    // Removes every element for which `doomed` holds, in one pass; the
    // removed elements are destroyed once the list is whole again.
    template <class Doomed>
    void RemoveElementsWhere(Doomed doomed);
    void Recentre();
    void Refresh();
    void RecomputeLastElementId();
    void ReadPictureText(Archive& ar);
};

// The picture of a drawing or element as a material reference; without the
// scene's material services the material id is stored as a long.
void WriteMaterialReference(Archive& ar, const MaterialId& id);
MaterialId ReadMaterialReference(Archive& ar, float version);
// An old picture text: empty, a material name, or a picture file.
MaterialId MaterialFromPictureText(const std::string& text);

} // namespace tarvik

// Users of a drawing walk its elements, so the element class comes with it.
#include "simulation/objects/display_element.h"
