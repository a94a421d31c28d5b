#pragma once
// What the archive's own source files share and nothing else includes: the
// reports a failed read or write prints, and the byte order the format fixes.
#include <bit>
#include <cstdio>

namespace tarvik::archive_internal {

static_assert(std::endian::native == std::endian::little,
              "floats are stored in host order, which the format fixes as little-endian");

inline void Report(const char* text)
{
    std::fputs(text, stderr);
}

inline void ReportUnknown(const char* word)
{
    std::fprintf(stderr, "Archive::Read%s() Unknown type.\n", word);
}

} // namespace tarvik::archive_internal
