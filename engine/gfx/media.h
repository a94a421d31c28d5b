#pragma once
// Sound files: a name is tried as given, then in the scene's media folder,
// then in the "media" folder beside the program, and a RIFF/WAVE file of PCM
// samples is loaded into a sound object. Only local files are opened.
//
// RIFF/WAVE layout, little-endian:
//   "RIFF" u32 size "WAVE", then chunks of (4-byte id, u32 size, bytes):
//   the first chunk whose id begins with "fmt" holds u16 format tag (1: PCM),
//   u16 channels, u32 sample rate, u32 byte rate, u16 block alignment, u16 bits
//   per sample; the "data" chunk holds the samples. Other chunks are skipped by
//   their stated size and, when it is odd, the pad byte after it. A format
//   chunk under 16 bytes, no channels, or bits that are not whole bytes refuse
//   the file.
#include "engine/gfx/sound.h"

#include <cstdint>
#include <istream>
#include <string>

namespace tarvik {

struct WaveHeader {
    SoundFormat format;
    uint32_t dataBytes = 0;

    // Leaves the stream at the first sample byte; false for anything but a PCM wave.
    bool Read(std::istream& in);
};

// The most sample bytes a sound holds: 64 MiB is over six minutes of 16-bit
// stereo at 44.1 kHz, far more than a plant's alarms, motors and loops need,
// while the samples are held twice for a moment as they go to the sound
// device. Without the cap a sparse file asked for gigabytes.
inline constexpr uint32_t kMaxSoundDataBytes = 64u << 20;

// True when the file was found and understood and its samples are in the
// sound's buffer. A data chunk that claims more bytes than the file holds is
// cut to what is there; a read that still comes up short fails and keeps no
// samples. A sound over kMaxSoundDataBytes is refused, and `problem` (when
// given) says why for the user.
bool OpenMediaFile(ObjectSound& sound, const std::string& fileName, std::string* problem = nullptr);
// The same over bytes already in hand (a file's content).
bool LoadMediaStream(ObjectSound& sound, std::istream& in, const std::string& fileName,
                     std::string* problem = nullptr);

// The scene's media folder, tried after the name as given.
void SetMediaFolder(const std::string& folder);
const std::string& GetMediaFolder();
// The folder that holds the "media" folder; the program's own folder (that of
// /proc/self/exe) unless set, and again once set empty.
void SetProgramFolder(const std::string& folder);

} // namespace tarvik
