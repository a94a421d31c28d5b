#pragma once
// What the material library's two sources (material_library.cpp and
// material_records.cpp) share; nothing else includes it.
#include <wx/image.h>

namespace tarvik::material_parts {

// A graphics device runs: a factory whose back end has started.
bool DeviceRuns();
// The picture of a material whose image is missing.
wxImage Checkerboard();

} // namespace tarvik::material_parts
