#pragma once
// The data the engine run-time carries inside the program: the default shader
// library and the engine's own sounds (tools/enginedata writes them).
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// The bytes of a compiled-in file by name ("default_shader_library",
// "ding.wav"); empty for any other name.
std::string_view EmbeddedEngineFile(const std::string& name);

// Plays a sound of the engine once through the live back end's sound system:
// a compiled-in sound by its name, any other name as a media file. Nothing
// without a running engine or a sound system.
void PlayEngineSound(const std::string& name);
// Stops the sound that PlayEngineSound started.
void StopEngineSound();

} // namespace tarvik
