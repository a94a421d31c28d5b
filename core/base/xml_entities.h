#pragma once
// XML text as configurations and exports store it: the standard entities are
// written with their semicolon; the older form without it is still read.
#include <string>

namespace tarvik {

std::string EscapeXmlEntities(const std::string& text);
std::string UnescapeXmlEntities(const std::string& text);

} // namespace tarvik
