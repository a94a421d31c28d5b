/*
 * Turns input mappings into line-based text and back. Reading starts from the defaults and lays
 * the well-formed lines over them, while writing puts out the primary entries and then the
 * alternatives, each in action order. Both directions share one check of device values and use "-"
 * for no device, so mappings that were read can be written and read back equal.
 */
#include "engine/gfx/input_mappings.h"

#include <charconv>

namespace tarvik {

namespace {

// The words of one line, split at blanks and tabs; false when there are not exactly three.
bool SplitLine(std::string_view line, std::string_view (&words)[3])
{
    size_t count = 0;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        // Trailing blanks end the line here instead of yielding an empty extra word.
        if (at == line.size())
            break;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        // A fourth word is refused before it could be stored past the end of the array.
        if (count == 3)
            return false;
        words[count++] = line.substr(start, at - start);
    }
    return count == 3;
}

bool ParseAction(std::string_view word, int32_t& action)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, action);
    // The number must fill the whole word: "3x" stops at the x and is refused, and "7" parses but
    // is out of range.
    return result.ec == std::errc() && result.ptr == end && action >= 0 && action < kWalkActionCount;
}

} // namespace

InputMappings DefaultInputMappings()
{
    InputMappings mappings;
    // Actions 0 to 4 get the keyboard, 5 and 6 the mouse.
    for (int32_t action = 0; action < kWalkActionCount; ++action)
        mappings.primary[action].device = action < 5 ? kKeyboardDeviceValue : kMouseDeviceValue;
    return mappings;
}

bool IsValidDeviceValue(std::string_view value)
{
    if (value.empty() || value.size() > 64)
        return false;
    for (const char c : value)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    // A lone "-" passes the character test but stands for no device in the file, so it cannot also
    // be a value.
    return value != "-";
}

std::string WriteInputMappings(const InputMappings& mappings)
{
    auto device = [](const InputMappingEntry& entry) {
        // An empty or invalid value becomes "-", which keeps the line at three words and the entry
        // at its place in the list.
        return IsValidDeviceValue(entry.device) ? entry.device : std::string("-");
    };
    std::string text = "# Tarvik input mappings: primary|alternative, walk action 0-6, device value (- for none)\n";
    for (const auto& [action, entry] : mappings.primary)
        text += "primary " + std::to_string(action) + " " + device(entry) + "\n";
    for (const auto& [action, list] : mappings.alternatives)
        for (const InputMappingEntry& entry : list)
            text += "alternative " + std::to_string(action) + " " + device(entry) + "\n";
    return text;
}

InputMappings ReadInputMappings(std::string_view text)
{
    InputMappings mappings = DefaultInputMappings();
    while (!text.empty()) {
        const size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        // The last line may lack a newline; npos + 1 would wrap to 0 and leave the same text to be
        // read for ever.
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view words[3];
        int32_t action = 0;
        if (line.empty() || line.front() == '#' || !SplitLine(line, words) || !ParseAction(words[1], action))
            continue;
        InputMappingEntry entry;
        if (words[2] != "-") {
            if (!IsValidDeviceValue(words[2]))
                continue;
            entry.device = std::string(words[2]);
        }
        if (words[0] == "primary") {
            // A repeated primary line replaces the earlier one, whereas alternatives add up in
            // file order.
            mappings.primary[action] = entry;
        } else if (words[0] == "alternative") {
            std::vector<InputMappingEntry>& list = mappings.alternatives[action];
            if (list.size() < kMaxAlternativeMappings)
                list.push_back(entry);
        }
    }
    return mappings;
}

} // namespace tarvik
