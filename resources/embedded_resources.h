#pragma once
// Resources compiled into the program, looked up by their resource name.
#include <cstddef>
#include <string_view>

namespace tarvik {

// The bytes of the named resource of the given type, or an empty view when the
// program holds none of that name. Known: type "XRCUSERTYPE", name "IDR_MAINXRC_FILE".
std::string_view FindUserResource(std::string_view name, std::string_view type);

} // namespace tarvik
