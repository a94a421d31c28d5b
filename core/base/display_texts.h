#pragma once
// Texts from a configuration that the 2D displays act on: number formats and
// media names. Both are outside input, so neither reaches printf or a media
// player unchecked.
#include <string>
#include <string_view>

namespace tarvik {

// A printf-style number format as display elements store it. It is used only
// when it holds at most one floating conversion (flags, width and precision
// of at most three digits, an optional 'l'; no '*', no "%n") and at most one
// "%s"; "%%" is a percent sign. Any other format is shown as it stands. The
// number and the text go to their own conversions whatever their order, and
// numbers are written in the "C" form whatever the desktop's locale.
bool IsUsableNumberFormat(std::string_view format);
std::string ApplyNumberFormat(std::string_view format, double number, std::string_view text = {});

// A media name names a local file only: no URL or other scheme ("http:",
// "file:", "rtsp:" ...), nothing empty, no NUL.
bool IsLocalMediaName(std::string_view name);

} // namespace tarvik
