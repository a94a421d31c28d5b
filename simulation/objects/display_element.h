#pragma once
// A display element: one rectangle of an item's 2D drawing that shows one
// variable (number, text, bar, trend, picture, button), with its colours,
// font, format, handlers and drawn shapes. Elements group into chains: a head
// owns the members that follow it.
//
// Element record: long x, y, width, height; long owner id; long scope; string
// variable name; long displayKind; six longs colours; float high, low; string
// label; picture; string text3; string format; float further; three longs
// blink; handlers; short byte-after-size; long field 0..50; string font; long
// field-after-limits; short usePicture; string further record; short external
// + long area id; long field-after-texts; long field-after-kind; the display
// properties; short 1 + scene item or short 0; short 1 + next element or
// short 0; long id.
#include "core/archive/archive.h"
#include "language/values/scene_links.h"
#include "simulation/objects/program_block.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class wxWindow;

namespace tarvik {

class ItemShape;
class NODrawingData;
class NumObj;
class NumObjList;
class PictureBase_2D;
class ProcessArea;
class ScopeChain;
class SOBDrawingData;
class SimObjBase;
class SimulationObjectSystem;

// The window that shows an element on a picture. The picture views install a
// factory; without one elements have no window. A window object exists from
// the binding of a value on; its native window only once a picture shows the
// element (Create), so that elements drawn elsewhere (the 3D world) never
// make one.
class ElementWindow {
public:
    virtual ~ElementWindow() = default;
    virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

    // What a 2D picture asks of the window of an element it shows.
    struct Rect { int32_t x = 0, y = 0, width = 0, height = 0; };
    // Makes (or moves) the native window as a child of `parent` at the rectangle.
    virtual void Create(PictureBase_2D* /*picture*/, wxWindow* /*parent*/, const Rect& /*rect*/) {}
    // Binds the window to the element it shows and the element's owner; the
    // context tells who attached it.
    virtual void Attach(void* /*context*/, SimObjBase* /*owner*/, NODrawingData* /*element*/) {}
    virtual void Show(bool /*show*/) {}
    virtual bool IsCreated() const { return false; }
    virtual bool IsShown() const { return false; }
    virtual Rect GetRect() const { return {}; }
    virtual void Raise() {}
    // Brings the shown content up to date; true when anything changed.
    virtual bool Update(bool /*force*/) { return false; }
    virtual void BeginEdit() {}
};

class ElementWindowFactory {
public:
    virtual ~ElementWindowFactory() = default;
    virtual std::unique_ptr<ElementWindow> MakeElementWindow(NODrawingData* element) = 0;
};
ElementWindowFactory* GetElementWindowFactory();
ElementWindowFactory* SetElementWindowFactory(ElementWindowFactory* factory); // returns the previous one

// Everything that decides how an element looks.
struct DisplayProperties {
    int32_t options = 0;
    int32_t state = 0x470;
    int32_t trendInterval = 1;
    int32_t trendCapacity = 100;
    int32_t trendSettings0 = 0;
    int32_t trendSettings1 = 1;
    int16_t trendSettings2 = 0;
    int32_t foreground[3] = {0, 0, 0};
    int32_t background[3] = {255, 255, 255};
    int32_t blink[3] = {255, 0, 0};
    int32_t fieldAfterColours = 0;
    std::vector<MaterialId> pictures; // display kind 10
    std::vector<std::string> texts;   // display kind 11
    std::string furtherText1, furtherText2;

    void Save(Archive& ar, int32_t displayKind) const;
    void Load(Archive& ar, float version);
    void CopyColours(const DisplayProperties& other);
};

// A drawn shape of an element (run-time state only; never stored or copied).
struct DrawnShape {
    int32_t number = 0;
    int32_t kind = 1; // 1 polygon, 3 circle, 4 ellipse or line
    int32_t outline[3] = {0, 0, 0};
    int32_t penWidth = 1;
    int32_t brush[3] = {0, 0, 0};
    bool brushOn = false;
    bool ellipse = false; // kind 4: the ellipse in the box of its two points, else the line through them
    std::vector<std::pair<float, float>> points;
};

class NODrawingData {
public:
    enum State : int32_t {
        kStateUseDrawingHandlers = 0x8,
        kStateVisible = 0x40,
        kStateKeep3D = 0x80,
    };

    explicit NODrawingData(SOBDrawingData* drawing);
    ~NODrawingData();
    NODrawingData(const NODrawingData&) = delete;
    NODrawingData& operator=(const NODrawingData&) = delete;

    void BindVariable(NumObj* value, int32_t atX, int32_t atY);
    NODrawingData* AddMember(SimObjBase* memberOwner);
    void RemoveMembersShowing(NumObj* value);
    void RemoveMembersShowingAny(const std::unordered_set<const NumObj*>& values);
    void RemoveMember(NODrawingData* member);
    void ReplaceVariable(NumObj* old, NumObj* replacement);
    void Renumber();
    int32_t MaxId() const;
    void SetProcessArea(ProcessArea* newArea);
    void SetRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void RefreshPosition();
    void SetForeground(int32_t r, int32_t g, int32_t b);
    void SetBackground(int32_t r, int32_t g, int32_t b);
    void SetBlink(int32_t r, int32_t g, int32_t b);
    void SetDisplayKind(int32_t kind, SimulationObjectSystem* system);
    void SyncTrendGroup();
    ProcedureForSimObj* GetHandler(int32_t kind);
    void DescribeUses(NumObj* value, std::vector<std::string>& list) const;
    void OnVariableChanged(int32_t a, int32_t b);
    bool IsHidden() const { return !(format.state & kStateVisible); }

    int32_t AddPolygon(const int32_t outline[3], int32_t pen, const std::vector<float>& xs,
                       const std::vector<float>& ys);
    int32_t AddCircle(const int32_t outline[3], int32_t pen, float cx, float cy, float radius);
    int32_t AddLine(const int32_t outline[3], int32_t pen, float x1, float y1, float x2, float y2);
    int32_t AddEllipse(const int32_t outline[3], int32_t pen, float x1, float y1, float x2, float y2);
    DrawnShape* FindShape(int32_t number);
    bool RemoveShape(int32_t number);
    void RotateShape(float cx, float cy, float degrees);
    void SetBrush(int32_t r, int32_t g, int32_t b);

    void Save(Archive& ar, const void* context) const;
    void Load(Archive& ar, SimulationObjectSystem* system, ScopeChain* globals, bool linkFlag, int32_t atLeft,
              int32_t atTop, float version, int depth = 0);
    void CopyFrom(NumObj* value, NumObjList* list, const NODrawingData* source, bool takeRect, int elementOption,
                  int shapeMode);
    // Every attribute of the other element that decides how it looks and acts,
    // its display kind included; not its value, chain, handlers or shapes.
    void CopyAttributesFrom(const NODrawingData& source)
    {
        CopyFieldsFrom(source);
        displayKind = source.displayKind;
    }

    bool keepMark = false;
    int32_t id = 0;
    int32_t changeCounter = 0;
    NumObj* variable = nullptr;
    int32_t x = 0, y = 0;
    int32_t vectorIndex = -1;
    int32_t scope = 5;
    SOBDrawingData* drawing = nullptr;
    SimObjBase* owner = nullptr;
    bool external = false;
    ProcessArea* area = nullptr;
    void* trend = nullptr; // held through the object system's services
    NODrawingData* head = nullptr;
    std::unique_ptr<NODrawingData> next;
    NODrawingData* linked = nullptr;
    std::unique_ptr<ItemShape> item3D;
    ProcedureList handlers;
    DisplayProperties format;
    int32_t displayKind = 0;
    int32_t fieldAfterKind = 0;
    int32_t field0to50 = 0;
    std::string label;
    MaterialId picture;
    int32_t fieldAfterTexts = 0, secondFieldAfterTexts = 0;
    std::string formatText;
    std::string fontName = "Arial";
    float highLimit = 100.0f, lowLimit = 0.0f;
    int32_t fieldAfterLimits = 0;
    float furtherFloat = 0.0f;
    int32_t width = 120, height = 80;
    bool byteAfterSize = false;
    bool usePicture = false;
    std::string furtherText3;
    std::string furtherRecord;
    std::vector<DrawnShape> shapes;
    std::unique_ptr<ElementWindow> window;

    // What the pictures use to stack and act on an element. The flag words
    // are the display properties' options (A) and state (B). None of these is
    // stored with the configuration: they live for the session.
    enum ActionFlagsA : uint32_t {
        kActShowTargetArea = 1u << 0,
        kActGoBack = 1u << 1,
        kActGoForward = 1u << 2,
        kActSetClickValue = 1u << 3,
        kActEditValue = 1u << 4,
        kActShowOwnerInZone = 1u << 6,
        kActClearZones = 1u << 7,
        kActActivateInZone = 1u << 28,
        kActClearOwnZone = 1u << 29,
        kAlwaysUpdate = 1u << 31,
    };
    enum ActionFlagsB : uint32_t {
        kActSendMail = 1u << 12,
    };
    uint32_t FlagsA() const { return static_cast<uint32_t>(format.options); }
    uint32_t FlagsB() const { return static_cast<uint32_t>(format.state); }
    void SetFlagsA(uint32_t bits) { format.options = static_cast<int32_t>(bits); }
    int32_t orderNumber = -1;          // drawing order on a picture; below 0 for new elements
    NODrawingData* source = nullptr;   // on a picture's copy: the element it was copied from
    int32_t zone = -1;                 // on a picture's copy: the change zone it is shown in
    float clickValue = 0.0f;
    int32_t targetAreaId = 0;
    int32_t targetZone = 0;
    std::string mailAddress, mailSubject;
    int32_t hotKeyCode = 0;            // virtual-key code; 0 for none
    uint16_t hotKeyModifiers = 0;      // 1 Ctrl, 2 Alt, 4 Shift

private:
    void MakeWindow();
    void TakeScope();
    void CopyFieldsFrom(const NODrawingData& source);
    int32_t NextShapeNumber();
    SimulationObjectSystem* System() const;
};

} // namespace tarvik
