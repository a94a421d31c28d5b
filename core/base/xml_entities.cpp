/*
 * Replaces the four characters & < > " by named entities and back, each in one left-to-right pass
 * that never rereads its own output, so text escaped once is restored exactly.
 */
#include "core/base/xml_entities.h"

#include <cstddef>

namespace tarvik {

std::string EscapeXmlEntities(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeXmlEntities(const std::string& text)
{
    static constexpr struct {
        const char* name;
        std::size_t length;
        char value;
    } kEntities[] = {{"amp", 3, '&'}, {"lt", 2, '<'}, {"gt", 2, '>'}, {"quot", 4, '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        for (const auto& entity : kEntities) {
            // For an & at the very end, i + 1 equals size(), which compare accepts as an empty
            // rest.
            if (text.compare(i + 1, entity.length, entity.name) == 0) {
                out += entity.value;
                // Stops on the entity's last letter; the loop's ++i passes it, so "&amp;lt;" gives
                // "&lt;" and not '<'.
                i += entity.length;
                // Older files wrote the entities without their semicolon.
                if (i + 1 < text.size() && text[i + 1] == ';')
                    ++i;
                break;
            }
        }
    }
    return out;
}

} // namespace tarvik
