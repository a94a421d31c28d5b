// Sound files as the media opener reads them.
#include "engine/gfx/media.h"
#include "engine/gfx/testing/recording_backend.h"

#include <sstream>
#include <string>

// Runs arbitrary bytes through LoadMediaStream by way of an in-memory stream and a fake sound; the
// result is ignored because refusing malformed input is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::testing::FakeSoundSystem system;
    tarvik::testing::FakeSound sound(&system);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    tarvik::LoadMediaStream(sound, in, "fuzz.wav");
    return 0;
}
