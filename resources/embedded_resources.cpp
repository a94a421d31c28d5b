/*
 * Matches one exact type and name, case included, and returns a view into the linked-in array
 * without copying it.
 */
#include "resources/embedded_resources.h"

extern const unsigned char IDR_MAINXRC_FILE[];
extern const std::size_t IDR_MAINXRC_FILE_size;

namespace tarvik {

std::string_view FindUserResource(std::string_view name, std::string_view type)
{
    if (type == "XRCUSERTYPE" && name == "IDR_MAINXRC_FILE")
        return {reinterpret_cast<const char*>(IDR_MAINXRC_FILE), IDR_MAINXRC_FILE_size};
    return {};
}

} // namespace tarvik
