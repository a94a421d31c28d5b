#pragma once
// The built-ins that reach outside the simulation: files, the dynamic state,
// engine control, messages, hot keys and tests.
#include <vector>

#include "builtins/shell_requests.h"
#include "language/functions/function_library.h"

namespace tarvik {

void AddFileBuiltIns(std::vector<BuiltInEntry>& entries);
void AddDynamicBuiltIns(std::vector<BuiltInEntry>& entries);
void AddEngineBuiltIns(std::vector<BuiltInEntry>& entries);
void AddMessageBuiltIns(std::vector<BuiltInEntry>& entries);
void AddHotKeyBuiltIns(std::vector<BuiltInEntry>& entries);
void AddTestBuiltIns(std::vector<BuiltInEntry>& entries);
// The engine sound, 3D sound sets and the walk's recording and replay.
void AddSoundBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
