// Conversions between the UTF-8 texts of the language files and the UTF-16 strings of the image.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace tessel
