// Reading the X11 window properties the watcher needs out of their raw bytes, bounds-checked: a property is
// whatever another program wrote, of any length and content.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessel {

// The longest text kept of a property (a title, a class name); longer values are cut at a character boundary.
constexpr std::size_t kMaxPropertyText = 1024;
// The most windows read from the desktop's client list.
constexpr std::size_t kMaxClientWindows = 512;

struct WindowClass {
    std::string instance;   // the first of WM_CLASS's two strings
    std::string className;  // the second
};

// WM_CLASS: two strings, each ended by a NUL (the last NUL may be missing). Missing parts are empty.
WindowClass ParseWindowClass(std::span<const uint8_t> bytes);

// A text property as UTF-8: UTF-8 as given (invalid sequences replaced by U+FFFD), Latin-1 (STRING) converted;
// cut at the first NUL and to kMaxPropertyText bytes.
std::string Utf8Text(std::span<const uint8_t> bytes);
std::string Latin1Text(std::span<const uint8_t> bytes);

// 32-bit values of a property of format 32 (a window list, a pid), at most limit of them.
std::vector<uint32_t> Cardinals(std::span<const uint8_t> bytes, std::size_t limit);

}  // namespace tessel
