#pragma once
// Text files: lines are read with a trailing '\r' removed (files written on
// Windows read the same), and are written with '\n'.
#include <istream>
#include <string>

namespace tarvik {

inline bool ReadTextLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace tarvik
