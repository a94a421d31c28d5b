#pragma once
// Bulk creation of DCS tags from a text file of names, one a line.
#include <istream>
#include <string>
#include <vector>

#include "dcs/interfaces.h"

namespace tarvik {

// The names of a tag file: each line up to its end ("\n", or "\r\n" as a
// Windows editor writes it), without leading and trailing blanks. The read
// ends at the end of the file or at the first empty line; a line of blanks
// only names nothing and is passed over.
std::vector<std::string> ReadTagNames(std::istream& in);

struct BulkTagResult {
    int created = 0;
    std::vector<std::string> notCreated;
    std::vector<std::string> duplicates;
};

// Creates every name the server does not have yet, in order; a name that it
// has (or that came earlier in the list) is a duplicate.
BulkTagResult CreateTags(DCSIServer& server, const std::vector<std::string>& names);

} // namespace tarvik
