#pragma once
// The dialogs' 8-bit strings and the toolkit's strings, byte for byte.
#include <string>

#include <wx/string.h>

namespace tarvik {

inline wxString From8Bit(const std::string& text)
{
    return wxString::From8BitData(text.data(), text.size());
}

inline std::string To8Bit(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.To8BitData();
    return std::string(bytes.data(), bytes.length());
}

} // namespace tarvik
