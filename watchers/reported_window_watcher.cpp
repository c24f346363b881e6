/*
 * Marks each reported window as the program's own or not, keeps a short history of the others and
 * passes every report on to the listener, if one is set.
 */
#include "watchers/reported_window_watcher.h"

#include <algorithm>

namespace tessel {

namespace {

// Most windows remembered for OpenWindows.
constexpr std::size_t kRememberedWindows = 20;

}  // namespace

void ReportedWindowWatcher::Report(WindowIdentity window) {
    window.ownWindow = !ownAppId_.empty() && window.appClass == ownAppId_;
    if (!window.appClass.empty() && !window.ownWindow) {
        // An equal entry is removed first, so a window seen again moves to the front.
        std::erase_if(seen_, [&](const WindowIdentity& known) { return known == window; });
        seen_.insert(seen_.begin(), window);
        if (seen_.size() > kRememberedWindows) seen_.pop_back();
    }
    if (listener_) listener_(window);
}

}  // namespace tessel
