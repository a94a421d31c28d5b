#pragma once
// Starting another program: by its path, with an argument vector and never
// through a shell, so that no character of a path or an argument can change
// what runs. The caller does not wait for the program.
#include <string>
#include <system_error>
#include <vector>

namespace tarvik {

// Starts `path` with `arguments` (argv[1] onward; argv[0] is `path`), in the
// caller's environment and current folder. File descriptors above the standard
// three are not handed on. Returns the failure of the start (the file is
// missing, not executable, ...) or an empty code once the program runs.
std::error_code StartProcess(const std::string& path, const std::vector<std::string>& arguments = {});

} // namespace tarvik
