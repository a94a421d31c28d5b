#include "app/shell_state.h"

#include "app/subsystem_links.h"

namespace tarvik {

ShellState g_ShellState;
int16_t LaunchMode = 0;
std::string g_LaunchQuizName;
std::string g_LaunchDataFile;

bool ShellState::IsLaunchDone() const
{
    return LaunchMode == 1 || LaunchMode == 2;
}

bool QuizNamedAtLaunch()
{
    // The editor layout keeps the quiz in the launch globals.
    return LaunchMode == 1 || !g_LaunchQuizName.empty();
}

} // namespace tarvik

namespace tarvik {

void ShellState::SetAvatarAreaFrom(const SimObjBase* object)
{
    avatarArea = object ? Simulation().IdOf(object) : 0;
}

} // namespace tarvik
