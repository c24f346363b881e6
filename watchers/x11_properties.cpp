/*
 * Turns raw property bytes into bounded text, class names and 32-bit values. Both text readers
 * stop at the first NUL, bring each character to a code point and append it as UTF-8 through one
 * length check, so their results are well-formed and within the limit. The WM_CLASS parser builds
 * on the Latin-1 reader.
 */
#include "watchers/x11_properties.h"

#include <algorithm>

namespace tessel {

namespace {

// The bytes up to the first NUL.
std::span<const uint8_t> UpToNul(std::span<const uint8_t> bytes) {
    // Without a NUL, find gives the end and the whole span is kept.
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes.first(static_cast<std::size_t>(nul - bytes.begin()));
}

// Expects a code point up to 0x10FFFF. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at the start of bytes and its code point; 0 when malformed.
std::size_t DecodeOne(std::span<const uint8_t> bytes, uint32_t* code) {
    // Needs at least one byte; Utf8Text calls it only while at is inside the text.
    const uint8_t lead = bytes[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    std::size_t length = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // past U+10FFFF are refused too.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

// Adds code to out unless that would pass the limit; false when it did not fit.
bool AppendBounded(std::string& out, uint32_t code) {
    // Encoded apart so that its whole length is checked: with 1023 bytes in out, a two-byte
    // character is left out, not split.
    std::string one;
    AppendUtf8(one, code);
    if (out.size() + one.size() > kMaxPropertyText) return false;
    out += one;
    return true;
}

}  // namespace

WindowClass ParseWindowClass(std::span<const uint8_t> bytes) {
    WindowClass result;
    const std::span<const uint8_t> first = UpToNul(bytes);
    result.instance = Latin1Text(first);
    // Equal sizes mean no NUL was found, so there is no second string; the + 1 steps over the NUL.
    if (first.size() < bytes.size()) result.className = Latin1Text(bytes.subspan(first.size() + 1));
    return result;
}

std::string Utf8Text(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> text = UpToNul(bytes);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        std::size_t length = DecodeOne(text.subspan(at), &code);
        // Skipping a single byte keeps the loop moving and lets decoding resume at the next one; a
        // cut-off E2 82 thus gives two replacements.
        if (length == 0) code = kReplacement, length = 1;
        if (!AppendBounded(out, code)) break;
        at += length;
    }
    return out;
}

std::string Latin1Text(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t byte : UpToNul(bytes)) {
        // A Latin-1 byte is its own code point: E9 becomes C3 A9.
        if (!AppendBounded(out, byte)) break;
    }
    return out;
}

// Trailing bytes short of a whole value are dropped: 10 bytes give two values.
std::vector<uint32_t> Cardinals(std::span<const uint8_t> bytes, std::size_t limit) {
    std::vector<uint32_t> out;
    // Format-32 values arrive in the client's byte order, as xcb hands them over.
    for (std::size_t at = 0; at + 4 <= bytes.size() && out.size() < limit; at += 4) {
        uint32_t value = 0;
        // Copied bytewise because the span need not be aligned for uint32_t.
        std::copy_n(bytes.data() + at, 4, reinterpret_cast<uint8_t*>(&value));
        out.push_back(value);
    }
    return out;
}

}  // namespace tessel
