#pragma once
// What an item needs of the procedure libraries to take on a library item or
// to be exported as one. The libraries live above the simulation objects, so
// they implement this and the program installs it; without it no library item
// is found and exports go nowhere.
#include "language/values/numobj_list.h"
#include "language/values/scene_links.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class Port;
class ProcedureList;
class SOBDrawingData;
class ScopeChain;

class ItemLibraryEntry {
public:
    virtual ~ItemLibraryEntry() = default;
    // Empties everything but the entry's name.
    virtual void ClearItemContents() = 0;
    // Procedure texts by pass kind (0 Simulate, 1 Balance, 2 Init, 4 End of Pass).
    virtual std::string ItemProcedureText(int32_t kind) = 0;
    virtual void SetItemProcedureText(int32_t kind, const std::string& text) = 0;
    virtual uint8_t ItemFlag(int index) const = 0;
    virtual SOBDrawingData& ItemDrawing() = 0;
    // The lists the entry's drawing elements find their variables in.
    virtual ScopeChain* ItemScope() = 0;
    virtual NumObjList& ItemStaticVariables() = 0;
    virtual NumObjList& ItemDynamicVariables() = 0;
    virtual std::vector<std::unique_ptr<Port>>& ItemPorts() = 0;
    virtual ProcedureList& ItemProcedures() = 0;
    virtual void SetItemMaterial(const MaterialId& material) = 0;
};

class ItemLibrary {
public:
    virtual ~ItemLibrary() = default;
    // The loaded library item of that name, or null.
    virtual ItemLibraryEntry* FindItem(const std::string& name) = 0;
    // Makes a freshly exported entry known to the loaded libraries.
    virtual void AddItem(ItemLibraryEntry* entry) = 0;
};

ItemLibrary* GetItemLibrary();
// Returns the previous one.
ItemLibrary* SetItemLibrary(ItemLibrary* library);

} // namespace tarvik
