/*
 * Answers "--help" anywhere among the arguments without starting the GUI, otherwise turns
 * on-screen 3D on and runs wxWidgets, returning its exit code.
 */
#include <cstdio>
#include <cstring>

#include <wx/app.h>

#include "app/command_line.h"
#include "app/editor_host_link.h"
#include "app/tarvik_app.h"

wxIMPLEMENT_APP_NO_MAIN(tarvik::wxTarvikApp);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(tarvik::CommandLineHelp().c_str(), stdout);
            return 0;
        }
    }
    tarvik::UseOnScreen3D(true);
    return wxEntry(argc, argv);
}
