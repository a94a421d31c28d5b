#include "libraries/item_library_service.h"

#include "libraries/library_set.h"
#include "libraries/template_library.h"

namespace tarvik {

ItemLibraryEntry* LoadedItemLibrary::FindItem(const std::string& name)
{
    return name.empty() ? nullptr : GetMergedTemplateLibrary().Find(name);
}

void LoadedItemLibrary::AddItem(ItemLibraryEntry* entry)
{
    // Only templates can be taken into the template library.
    auto* changed = dynamic_cast<LibraryEntry*>(entry);
    if (!changed)
        return;
    TemplateLibrary& merged = GetMergedTemplateLibrary();
    // An item exported into a template changes the libraries.
    GetLibrarySet().modified = 1;
    for (int i = 0; i < merged.Count(); ++i) {
        LibraryEntry* present = merged.At(i);
        if (present == changed || present->sourceTemplate == changed) {
            merged.NotifyChanged(changed);
            return;
        }
    }
    // A template of a library that the merged copy does not know yet (or one
    // of no library): procedures can include it from now on.
    if (merged.Find(changed->name))
        return;
    LibraryEntry* copy = merged.AddNew();
    copy->CopyFrom(changed, true, true);
    copy->sourceTemplate = changed;
    ++merged.changeCount;
    RaiseLibraryGeneration();
}

ItemLibrary& GetLoadedItemLibrary()
{
    static LoadedItemLibrary library;
    return library;
}

} // namespace tarvik
