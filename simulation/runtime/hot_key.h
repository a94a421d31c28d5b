#pragma once
// Hot keys: a Windows virtual-key code with Ctrl, Alt and Shift bound to a
// process area to show, a programmable object or a 2D display element.
//
// Record: long keyCode; short modifiers; short kind; kinds 1 and 4 add long target id.
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class Archive;
class NODrawingData;
class ProcessArea;
class SimObj;
class SimulationObjectSystem;

class HotKey {
public:
    enum Kind : int32_t { kNone = 0, kArea = 1, kDisplayElement = 2, kItem = 4 };

    void Clear() { *this = HotKey(); }
    void SetDisplayElement(NODrawingData* element);
    void SetArea(ProcessArea* area);
    void SetItem(SimObj* item);
    NODrawingData* GetDisplayElement() const;
    ProcessArea* GetArea() const;
    SimObj* GetItem() const;
    bool HasCtrl() const { return (modifiers & 1) != 0; }
    bool HasAlt() const { return (modifiers & 2) != 0; }
    bool HasShift() const { return (modifiers & 4) != 0; }
    void SetCtrl(bool on) { SetBit(1, on); }
    void SetAlt(bool on) { SetBit(2, on); }
    void SetShift(bool on) { SetBit(4, on); }

    void Save(Archive& ar, SimulationObjectSystem* system) const;
    void Load(Archive& ar, float version, SimulationObjectSystem* system);

    void* target = nullptr; // not owned
    int32_t kind = kNone;
    int32_t keyCode = 0;
    uint16_t modifiers = 0;

private:
    void SetBit(uint16_t bit, bool on) { modifiers = on ? (modifiers | bit) : (modifiers & ~bit); }
};

std::string FormatHotKey(const HotKey& key);

// The area and object hot keys of a configuration, in insertion order.
class HotKeyList {
public:
    ProcessArea* FindAreaForKey(int32_t keyCode, uint16_t modifiers) const;
    void RemoveArea(const ProcessArea* area);
    void SaveList(Archive& ar, SimulationObjectSystem* system) const;
    void LoadList(Archive& ar, float version, SimulationObjectSystem* system);

    std::vector<HotKey> keys;
};

} // namespace tarvik
