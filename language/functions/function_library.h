#pragma once
// FunctionLibrary: the ordered collection of functions that procedures are
// compiled against. The global library holds the built-ins, created in their
// fixed order, followed by the user-defined functions of the loaded
// procedure libraries. Look-ups scan from the front, so the first match wins.
#include "language/functions/function.h"
#include "language/procedures/procedure_context.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

class Archive;

// One built-in of the registry: its row in the fixed creation order and how
// it is made.
struct BuiltInEntry {
    int32_t row;
    std::function<std::unique_ptr<Function>(ProcedureContext&)> create;
};
// A family of built-ins appends its entries.
using BuiltInFamily = void (*)(std::vector<BuiltInEntry>& entries);
// Families that live in layers above the language (display, items, scene,
// sound ...) are installed by the program at start-up, before the first
// CreateBuiltIns; the mathematical and queue families are always present.
void InstallBuiltInFamily(BuiltInFamily family);

class FunctionLibrary {
public:
    FunctionLibrary();
    FunctionLibrary(const FunctionLibrary&) = delete;
    FunctionLibrary& operator=(const FunctionLibrary&) = delete;
    ~FunctionLibrary();

    void Clear();
    // Clear, then every built-in in its registry order.
    void CreateBuiltIns();
    // The first function whose key (name up to "(") equals the key of `name`.
    Function* Find(const std::string& name) const;
    Function* FindWithCount(const std::string& name, int32_t count) const;
    // Takes ownership; returns the function that now stands for the key (the
    // argument, an older function, or null when a built-in wins).
    Function* Add(std::unique_ptr<Function> function);
    void MergeCustomFunctions(const FunctionLibrary& other);
    bool CompileCustomFunctions();
    // Version, count, all headers, then all bodies; built-ins are not written.
    void Save(Archive& archive);
    void Load(Archive& archive);
    void SaveIfOpen(Archive& archive);
    void LoadIfOpen(Archive& archive);

    int Count() const { return static_cast<int>(functions.size()); }
    Function* At(int index) const { return functions[static_cast<std::size_t>(index)].get(); }

    uint8_t flags[2] = {0, 0};
    int32_t changeCounter = 1;
    ProcedureContext context;

private:
    std::vector<std::unique_ptr<Function>> functions;
};

// The library every procedure is compiled against.
FunctionLibrary& GetFunctionLibrary();

} // namespace tarvik
