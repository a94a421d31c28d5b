#pragma once
// The queue built-ins: clear, erase by index, size, and pop and push at either
// end. Each call site keeps its own instance, bound when the procedure is
// compiled to the queue variable its first argument names.
#include "language/functions/function_library.h"

namespace tarvik {

void AddQueueBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
