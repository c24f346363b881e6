// Hyprland's event lines, Qt-free: the socket's bytes cut into lines of bounded length, and the focused window
// read from an "activewindow>>CLASS,TITLE" line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/window_identity.h"

namespace tessel {

// Longest event line kept, in bytes; a longer one is dropped whole (up to its newline), so a title of any
// length never grows the buffer.
inline constexpr std::size_t kMaxHyprlandLine = 4096;

class HyprlandLineReader {
public:
    // Appends bytes and returns the whole lines they completed (without the newline).
    std::vector<std::string> Feed(std::string_view bytes);
    // Forgets a part line (the connection was closed).
    void Reset();

private:
    std::string partial_;
    bool dropping_ = false;  // the current line is too long: skip to its newline
};

// The focused window of an "activewindow>>CLASS,TITLE" line (the class ends at the first comma; the title may
// hold commas). Both empty when no window has the focus. nullopt for any other line, or one without a comma.
std::optional<WindowIdentity> ActiveWindowOfLine(std::string_view line);

}  // namespace tessel
