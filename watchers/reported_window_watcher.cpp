#include "watchers/reported_window_watcher.h"

#include <algorithm>

namespace tessel {

void ReportedWindowWatcher::Report(WindowIdentity window) {
    window.ownWindow = !ownAppId_.empty() && window.appClass == ownAppId_;
    if (!window.appClass.empty() && !window.ownWindow) RememberWindow(seen_, window);
    if (listener_) listener_(window);
}

}  // namespace tessel
