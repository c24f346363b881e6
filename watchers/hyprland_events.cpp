/*
 * Turns the raw byte stream of Hyprland's event socket into focused windows in two steps: Feed
 * cuts it into lines, keeping an unfinished one in partial_ for the next call, and
 * ActiveWindowOfLine parses a single line without any state.
 */
#include "watchers/hyprland_events.h"

namespace tessel {

namespace {

constexpr std::string_view kActiveWindowEvent = "activewindow>>";

}  // namespace

std::vector<std::string> HyprlandLineReader::Feed(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, newline);
        if (!dropping_) {
            // With 4000 bytes held, a piece of 97 makes 4097 and drops the line; dropping_ then
            // lasts until the newline, even across calls.
            if (partial_.size() + piece.size() > kMaxHyprlandLine) {
                dropping_ = true;
                partial_.clear();
            } else {
                partial_.append(piece);
            }
        }
        if (newline == std::string_view::npos) break;
        if (!dropping_) lines.push_back(std::move(partial_));
        partial_.clear();
        dropping_ = false;
        bytes.remove_prefix(newline + 1);
    }
    return lines;
}

void HyprlandLineReader::Reset() {
    partial_.clear();
    dropping_ = false;
}

std::optional<WindowIdentity> ActiveWindowOfLine(std::string_view line) {
    // The prefix includes ">>", so an event whose name merely starts with activewindow does not
    // match.
    if (!line.starts_with(kActiveWindowEvent)) return std::nullopt;
    line.remove_prefix(kActiveWindowEvent.size());
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    WindowIdentity window;
    window.appClass = std::string(line.substr(0, comma));
    window.title = std::string(line.substr(comma + 1));
    return window;
}

}  // namespace tessel
