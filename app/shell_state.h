#pragma once
// Program-wide state of the shell and the launch globals that the command line sets.
#include <cstdint>
#include <string>

namespace tarvik {

class SimObjBase;

class ShellState {
public:
    bool IsLaunchDone() const;
    uint32_t GetAvatarArea() const { return avatarArea; }
    void SetAvatarArea(uint32_t area) { avatarArea = area; }
    // The object's id, or 0 for no object.
    void SetAvatarAreaFrom(const SimObjBase* object);

    // Set by " /autostart"; nothing else reads it.
    bool autoStart = false;
    // The walking area the 3D walker stands in; 0 for none.
    uint32_t avatarArea = 0;
    // Whether 2D display windows and picture views take user interaction.
    bool displayInteraction = false;
    // 1 while the main frame shows the 3D pane; saved with the simulation file.
    bool show3DPane = false;
};

extern ShellState g_ShellState;

// 0 until the command line has been handled; then 1 when a simulation file and
// a quiz were named, 2 otherwise. Any other value chooses the editor layout.
extern int16_t LaunchMode;
extern std::string g_LaunchQuizName;
extern std::string g_LaunchDataFile;

// A quiz named at launch is loaded and run in either layout.
bool QuizNamedAtLaunch();

} // namespace tarvik
