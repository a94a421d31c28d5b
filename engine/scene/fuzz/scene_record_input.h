#pragma once
// The input of the scene's record fuzzers: the first byte picks the file
// version (the gates differ), the rest is the archive.
#include "core/archive/archive.h"
#include "core/exception_code.h"
#include "core/fuzz/quiet_output.h"
#include "engine/scene/testing/scene_fakes.h"

#include <cstddef>
#include <cstdint>

namespace tarvik {

inline float FuzzVersion(uint8_t pick)
{
    static const float versions[] = {2.13f, 2.166f, 2.18f, 2.2f, 2.201f, 2.233f, 2.2331f, 2.26f, 2.28f, 2.29f,
                                     CurrentFileVersion};
    return versions[pick % (sizeof versions / sizeof versions[0])];
}

// The fake scene every input reads into, built once.
inline testing::FakeScene& FuzzScene()
{
    static testing::FakeScene scene;
    return scene;
}

// Reads one input: the version its first byte picks, the rest through
// `read(archive, version)`. A refused read throws, which ends the input as a
// failed read does.
template <class Read>
int ReadFuzzRecord(const uint8_t* data, size_t size, Read read)
{
    if (size == 0)
        return 0;
    FuzzScene();
    QuietOutput quiet;
    ByteSpanStream stream(data + 1, size - 1);
    Archive archive(&stream, false);
    try {
        read(archive, FuzzVersion(data[0]));
    } catch (const ExceptionCode&) {
    }
    return 0;
}

} // namespace tarvik
