/*
 * Turns a watcher's status into a sentence for the user: the problem picks a language key, and
 * that key's text is completed with the status's detail. An empty key means there is nothing to
 * say and ends the work before the lookup.
 */
#include "watchers/watcher_note.h"

namespace tessel {

const char* WatcherNoteKey(WatcherProblem problem) {
    switch (problem) {
        case WatcherProblem::None: return "";
        case WatcherProblem::NoDisplay: return "WATCHER_NO_DISPLAY";
        case WatcherProblem::WaylandOnly: return "WATCHER_WAYLAND_ONLY";
        case WatcherProblem::CannotConnect: return "WATCHER_CANNOT_CONNECT";
        case WatcherProblem::NoActiveWindowHint: return "WATCHER_NO_ACTIVE_WINDOW_HINT";
        case WatcherProblem::ConnectionLost: return "WATCHER_CONNECTION_LOST";
        case WatcherProblem::XWaylandOnly: return "WATCHER_XWAYLAND_ONLY";
        case WatcherProblem::NoToplevelProtocol: return "WATCHER_NO_TOPLEVEL_PROTOCOL";
        case WatcherProblem::Reconnecting: return "WATCHER_RECONNECTING";
        case WatcherProblem::ScriptNotLoaded: return "WATCHER_SCRIPT_NOT_LOADED";
        case WatcherProblem::ExtensionMissing: return "WATCHER_EXTENSION_MISSING";
        case WatcherProblem::ExtensionDisabled: return "WATCHER_EXTENSION_DISABLED";
        case WatcherProblem::ExtensionFailed: return "WATCHER_EXTENSION_FAILED";
    }
    // Reached when problem holds a value outside the enumerators, which WatcherNote then treats
    // like None.
    return "";
}

std::string WatcherNote(const WatcherStatus& status, const TextSource& texts) {
    const std::string key = WatcherNoteKey(status.problem);
    if (key.empty()) return {};
    std::string note = texts.Text(key);
    // The first %s alone is replaced, and the detail goes in as plain text; an empty detail just
    // removes the marker.
    if (const std::size_t at = note.find("%s"); at != std::string::npos) note.replace(at, 2, status.detail);
    return note;
}

}  // namespace tessel
