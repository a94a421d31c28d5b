#pragma once
// The built-ins that reach the simulation: items, ports and IO systems. Each
// family appends its entries to the registry; the program installs them once
// before the function library creates its built-ins.
#include <string>
#include <vector>

#include "language/functions/function_library.h"

namespace tarvik {

void AddItemBuiltIns(std::vector<BuiltInEntry>& entries);
void AddPortBuiltIns(std::vector<BuiltInEntry>& entries);
void AddIOBuiltIns(std::vector<BuiltInEntry>& entries);

// Installs every family above, and those of engine_builtins.h and
// display_builtins.h, into the registry.
void InstallSimulationBuiltIns();

// The rule for names of new items: the shell's; until one is installed, a
// name must not be empty or begin with "_".
using ItemNameRule = bool (*)(const std::string& name);
void SetItemNameRule(ItemNameRule rule);
bool IsValidNewItemName(const std::string& name);

} // namespace tarvik
