#pragma once
// Starting another program: by its path, with an argument vector and never
// through a shell, so that no character of a path or an argument can change
// what runs. The caller does not wait for the program.
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tarvik {

// Starts `path` with `arguments` (argv[1] onward; argv[0] is `path`), in the
// caller's environment and current folder. File descriptors above the standard
// three are not handed on. Returns the failure of the start (the file is
// missing, not executable, ...) or an empty code once the program runs.
std::error_code StartProcess(const std::string& path, const std::vector<std::string>& arguments = {});

// The value of GLIBC_TUNABLES (null when unset) with glibc's heap asked to use
// transparent huge pages. A large plant keeps hundreds of megabytes of small
// objects; on 4 KiB pages a run step waits on address translation about as
// long as on memory. glibc reads the tunable only when a program starts, so it
// is set for the program about to be started. A value that already says how
// the heap uses huge pages is kept as it is.
inline std::string WithHugePageHeap(const char* tunables)
{
    constexpr std::string_view setting = "glibc.malloc.hugetlb=1";
    std::string value = tunables ? tunables : "";
    if (value.find("glibc.malloc.hugetlb=") != std::string::npos)
        return value;
    if (!value.empty())
        value += ':';
    value += setting;
    return value;
}

} // namespace tarvik
