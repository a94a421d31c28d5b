#pragma once
// The string built-ins: joining, measuring, cutting and splitting strings,
// numbers to and from text, and the XML special characters.
#include "language/functions/function_library.h"

#include <string>

namespace tarvik {

void AddStringBuiltIns(std::vector<BuiltInEntry>& entries);

// The XML entity encoder and decoder belong to the application shell; the
// program installs them at start-up. Without them (or after null is given)
// the XML built-ins use the standard entities of core/base.
using XmlTextConverter = std::string (*)(const std::string& text);
void SetXmlEntityConverters(XmlTextConverter escape, XmlTextConverter unescape);

// The leading number of a text as the C library reads it in the "C" locale:
// white space skipped, an optionally signed decimal number with fraction and
// exponent; 0 when the text does not begin with one.
float LeadingNumber(const std::string& text);

} // namespace tarvik
