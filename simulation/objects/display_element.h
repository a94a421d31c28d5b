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

namespace tarvik {

class ItemShape;
class NODrawingData;
class NumObj;
class NumObjList;
class ProcessArea;
class ScopeChain;
class SOBDrawingData;
class SimObjBase;
class SimulationObjectSystem;

// The window that shows an element on a picture. The picture views install a
// factory; without one elements have no window.
class ElementWindow {
public:
    virtual ~ElementWindow() = default;
    virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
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

private:
    void MakeWindow();
    void TakeScope();
    void CopyFieldsFrom(const NODrawingData& source);
    int32_t NextShapeNumber();
    SimulationObjectSystem* System() const;
};

} // namespace tarvik
