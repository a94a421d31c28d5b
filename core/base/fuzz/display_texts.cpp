// Any bytes as a display element's number format, label text and media name,
// and as a number typed into an element.
#include "core/base/display_texts.h"
#include "core/base/number_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string_view format = input.substr(0, cut);
    std::string_view text = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    for (double number : {0.0, -1.5, 1e300, -1e-300, __builtin_nan(""), __builtin_inf()})
        (void)tarvik::ApplyNumberFormat(format, number, text);
    (void)tarvik::IsLocalMediaName(input);
    (void)tarvik::ReadLeadingFloat(std::string(input).c_str());
    return 0;
}
