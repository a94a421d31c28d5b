#pragma once
// Benchmarks that draw into real windows need an X display. Without one the
// program runs itself again under xvfb-run with a screen of the given size
// (no shell in between), so `.ci/run` and a user can start it as it is.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvik::bench {

// Returns only when a display is there; otherwise the exit code of a failed
// re-run.
inline int RunWithDisplay(int argc, char** argv, const char* screen)
{
    if (std::getenv("DISPLAY"))
        return 0;
    std::string screenArgument = std::string("-screen 0 ") + screen;
    std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             screenArgument.data()};
    for (int i = 0; i < argc; ++i)
        again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
    std::perror("xvfb-run");
    return 1;
}

} // namespace tarvik::bench
