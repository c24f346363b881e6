// Formats a language text that carries one printf-style conversion. The format comes from a language file,
// so it is never handed to printf as a whole: only its first matching conversion is filled in, "%%" gives "%",
// and anything else (a second conversion, a conversion of another type) is kept as literal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessel {

// The first of %d %i %u %x %X %o (with flags, width, precision, length letters) is replaced by value.
std::string FormatWithInteger(std::string_view format, int64_t value);
// The first %s (or %ls, %S) is replaced by argument.
std::string FormatWithString(std::string_view format, std::string_view argument);

}  // namespace tessel
