#pragma once
// Which input device drives each walk action: one device per action (the
// primary mapping) and, per action, a list of further ones (the alternative
// mappings). A device is named by its device value: "keyboard", "mouse", or a
// joystick's SDL2 GUID as text. The mappings are kept between runs as a small
// text file in the user's settings folder, one mapping a line:
//     primary 0 keyboard
//     alternative 2 030000005e0400008e02000010010000
//     alternative 4 -            (an entry that has no device yet)
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// The walk actions 0 ("Walk forward") to 6 ("Turn head vertical").
inline constexpr int32_t kWalkActionCount = 7;
inline constexpr const char* kKeyboardDeviceValue = "keyboard";
inline constexpr const char* kMouseDeviceValue = "mouse";
// The file in the user's settings folder.
inline constexpr const char* kInputMappingsFileName = "inputmappings.txt";
// A file holds no more than this many alternatives per action; the rest of
// its lines for that action are ignored.
inline constexpr size_t kMaxAlternativeMappings = 32;

struct InputMappingEntry {
    std::string device; // the device value; empty while no device is chosen
    bool operator==(const InputMappingEntry&) const = default;
};

struct InputMappings {
    std::map<int32_t, InputMappingEntry> primary;
    std::map<int32_t, std::vector<InputMappingEntry>> alternatives;
    bool operator==(const InputMappings&) const = default;
};

// The keyboard walks and uses items, the mouse turns the head.
InputMappings DefaultInputMappings();

// Letters, digits, '_' and '-', at most 64 of them: what the program's own
// device values are made of, and all that a file may name.
bool IsValidDeviceValue(std::string_view value);

std::string WriteInputMappings(const InputMappings& mappings);
// The defaults, with every mapping of the text that is well formed laid over
// them; lines that are not are skipped.
InputMappings ReadInputMappings(std::string_view text);

} // namespace tarvik
