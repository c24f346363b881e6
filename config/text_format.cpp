/*
 * Walks a format once, copying ordinary characters and handing each '%' that does not begin "%%"
 * to ParseConversion. FormatFirst puts the result of the caller's fill in place of the first
 * conversion whose letter is in the caller's set and copies later or other ones unchanged. The
 * integer version rebuilds a bounded conversion for snprintf; the string version inserts its
 * argument as it is, without width or precision.
 */
#include "config/text_format.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tessel {

namespace {

constexpr std::size_t kMaxFieldDigits = 3;  // widths and precisions above 999 are not honoured

struct Conversion {
    std::size_t length = 0;  // characters from '%' to the conversion letter, inclusive
    std::string flags;       // flags, width and precision, bounded
    char letter = 0;
    bool valid = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parses the conversion that starts at format[at] == '%'.
Conversion ParseConversion(std::string_view format, std::size_t at) {
    Conversion conv;
    std::size_t i = at + 1;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
        conv.flags += format[i++];
    }
    std::size_t digits = 0;
    while (i < format.size() && IsDigit(format[i])) {
        // Returning here leaves valid false, so FormatFirst copies the '%' and then the rest as
        // plain text: "%1000d" comes out as "%1000d".
        if (++digits > kMaxFieldDigits) return conv;
        conv.flags += format[i++];
    }
    if (i < format.size() && format[i] == '.') {
        conv.flags += format[i++];
        digits = 0;
        while (i < format.size() && IsDigit(format[i])) {
            if (++digits > kMaxFieldDigits) return conv;
            conv.flags += format[i++];
        }
    }
    while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
    if (i >= format.size()) return conv;
    conv.letter = format[i];
    // The length letters are counted here but not kept in flags: "%-5ld" gives length 5, flags
    // "-5" and letter 'd'.
    conv.length = i - at + 1;
    conv.valid = true;
    return conv;
}

template <typename Fill>
std::string FormatFirst(std::string_view format, std::string_view letters, Fill fill) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const Conversion conv = ParseConversion(format, i);
        if (!conv.valid) {
            out += format[i++];
            continue;
        }
        if (!filled && letters.find(conv.letter) != std::string_view::npos) {
            out += fill(conv);
            filled = true;
        } else {
            out.append(format.substr(i, conv.length));
        }
        i += conv.length;
    }
    return out;
}

}  // namespace

std::string FormatWithInteger(std::string_view format, int64_t value) {
    return FormatFirst(format, "diuxXo", [value](const Conversion& conv) {
        // The value is passed as long long, so "ll" replaces whatever length letters the text had:
        // "%-5ld" becomes "%-5lld".
        const std::string conversionFormat = "%" + conv.flags + "ll" + conv.letter;
        // Width and precision stop at 999, so the longest result, 999 digits after a "0x" prefix,
        // fits with its terminator.
        char buffer[1100];
        const int n = std::snprintf(buffer, sizeof buffer, conversionFormat.c_str(), static_cast<long long>(value));
        return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
    });
}

std::string FormatWithString(std::string_view format, std::string_view argument) {
    return FormatFirst(format, "sS", [argument](const Conversion&) { return std::string(argument); });
}

}  // namespace tessel
