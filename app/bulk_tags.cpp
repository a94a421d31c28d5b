/*
 * Turns a tag file into server items in two steps: the stream is read into a list of trimmed
 * names, then each name is looked up and, if absent, created, with the outcome sorted into the
 * result.
 */
#include "app/bulk_tags.h"

namespace tarvik {

std::vector<std::string> ReadTagNames(std::istream& in)
{
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Stripped before the emptiness test, so a lone "\r" also ends the read.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const std::size_t last = line.find_last_not_of(" \t");
        names.push_back(line.substr(first, last - first + 1));
    }
    return names;
}

BulkTagResult CreateTags(DCSIServer& server, const std::vector<std::string>& names)
{
    BulkTagResult result;
    for (const std::string& name : names) {
        if (server.FindItem(name.c_str())) {
            result.duplicates.push_back(name);
            continue;
        }
        if (server.CreateItem({name}))
            ++result.created;
        else
            result.notCreated.push_back(name);
    }
    return result;
}

} // namespace tarvik
