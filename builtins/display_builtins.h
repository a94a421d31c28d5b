#pragma once
// The 2D display built-ins: colours, blinking and formats of display
// elements; drawn shapes and the item's own image; the current picture,
// change zones, positions and sizes.
#include <vector>

#include "builtins/display_links.h"
#include "language/functions/function_library.h"

namespace tarvik {

void AddDisplayColourBuiltIns(std::vector<BuiltInEntry>& entries);
void AddDisplayShapeBuiltIns(std::vector<BuiltInEntry>& entries);
void AddDisplayPictureBuiltIns(std::vector<BuiltInEntry>& entries);

} // namespace tarvik
