#pragma once
// Where the user's own files live: an installed program's folder is not
// writable, so the files the program once kept beside itself go to
// $XDG_CONFIG_HOME/tarvik/ (default ~/.config/tarvik/), and what it writes
// about its runs (the engine log) to $XDG_STATE_HOME/tarvik/ (default
// ~/.local/state/tarvik/).
#include <string>

namespace tarvik {

// The folder, without a trailing '/'. It is not created here.
std::string UserConfigFolder();
// $HOME, or without it the home folder of the user's account.
std::string UserHomeFolder();
// The folder joined with a file name; creates the folder when `create` is set.
std::string UserConfigFile(const std::string& name, bool create = false);

// The state folder, without a trailing '/'. It is not created here.
std::string UserStateFolder();
// The state folder joined with a file name; creates the folder when `create` is set.
std::string UserStateFile(const std::string& name, bool create = false);

} // namespace tarvik
