#pragma once
// The loaded procedure libraries as items see them: library items are looked
// up in the merged template library, and an exported template is taken into it.
#include "simulation/objects/item_library.h"

namespace tarvik {

class LoadedItemLibrary final : public ItemLibrary {
public:
    ItemLibraryEntry* FindItem(const std::string& name) override;
    void AddItem(ItemLibraryEntry* entry) override;
};

// The program's one instance, to install with SetItemLibrary.
ItemLibrary& GetLoadedItemLibrary();

} // namespace tarvik
