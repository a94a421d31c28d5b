#pragma once
// The obsolete path through which a text names a texture: the scene's
// material registry finds (and loads, when new) the material of a file.
#include "language/eval/value_types.h"

#include <string>

namespace tarvik {

class MaterialRegistryView {
public:
    virtual ~MaterialRegistryView() = default;
    // The material of the file that `path` names (made a full path against
    // the simulation's folder), loading it when new; an empty handle when the
    // file cannot be found.
    virtual MaterialHandle FindByPath(const std::string& path) = 0;
};
MaterialRegistryView* GetMaterialRegistryView();
MaterialRegistryView* SetMaterialRegistryView(MaterialRegistryView* registry);

// Posts `warning`, looks the text up and reports a file that is not found.
MaterialHandle ResourceFromText(const std::string& text, const char* warning);

} // namespace tarvik
