/*
 * Gives access to byte arrays linked into the program and plays the engine's sounds.
 * EmbeddedEngineFile maps a name to its bytes; the shader library loads from it, and
 * PlayEngineSound tries it before turning to media files. Playing and stopping both work on the
 * sound system's current sound.
 */
#include "engine/render/engine_data.h"

#include "engine/gfx/media.h"
#include "engine/gfx/object_factory.h"
#include "engine/gfx/sound.h"
#include "engine/render/shader_library.h"
#include "simulation/runtime/message_log.h"

#include <sstream>

extern const unsigned char TARVIK_DEFAULT_SHADER_LIBRARY[];
extern const std::size_t TARVIK_DEFAULT_SHADER_LIBRARY_size;
extern const unsigned char TARVIK_DING_WAV[];
extern const std::size_t TARVIK_DING_WAV_size;

namespace tarvik {

namespace {

SND* LiveSoundSystem()
{
    GFX* gfx = TheObjectFactory ? TheObjectFactory->GetOwner() : nullptr;
    return gfx ? gfx->GetSoundSystem() : nullptr;
}

} // namespace

// The view points straight at the linked array, so nothing is copied and it stays valid for the
// whole run.
std::string_view EmbeddedEngineFile(const std::string& name)
{
    if (name == "default_shader_library")
        return {reinterpret_cast<const char*>(TARVIK_DEFAULT_SHADER_LIBRARY), TARVIK_DEFAULT_SHADER_LIBRARY_size};
    if (name == "ding.wav")
        return {reinterpret_cast<const char*>(TARVIK_DING_WAV), TARVIK_DING_WAV_size};
    return {};
}

bool ShaderLibrary::LoadDefault()
{
    const std::string_view bytes = EmbeddedEngineFile("default_shader_library");
    return LoadFrom(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void PlayEngineSound(const std::string& name)
{
    SND* system = LiveSoundSystem();
    if (!system)
        return;
    const std::string_view embedded = EmbeddedEngineFile(name);
    // The system's current sound, filled from the file or the compiled-in bytes.
    ObjectSound* sound = system->NewCurrentSound();
    if (!sound)
        return;
    std::string problem;
    // The string is built with the view's length, so zero bytes in the data do not cut it short.
    std::istringstream in{std::string(embedded)};
    // The name ding.wav is read from memory; an unknown name has an empty view and goes to
    // OpenMediaFile, the only branch that can fill problem.
    if (embedded.empty() ? OpenMediaFile(*sound, name, &problem) : LoadMediaStream(*sound, in, name)) {
        sound->Enable3D(false);
        sound->Play(false);
    } else if (!problem.empty()) {
        GetMessageLog().PostText(problem);
    }
}

void StopEngineSound()
{
    if (SND* system = LiveSoundSystem())
        system->ReleaseCurrentSound();
}

} // namespace tarvik
