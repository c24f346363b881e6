// What the watchers that are told of each activated window share: the KWin and GNOME Shell watchers, whose
// desktop runs a small script of the program's that reports it over the session bus (the bus interface hands
// each report to Report, on the window thread), and the Hyprland watcher, which reads it from the compositor's
// event socket. The watcher passes each report to its listener and remembers the windows reported.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "watchers/window_watcher.h"

namespace tessel {

class ReportedWindowWatcher : public QObject, public WindowWatcher {
    Q_OBJECT
public:
    // ownAppId: the application id of this program's own windows.
    explicit ReportedWindowWatcher(std::string ownAppId) : ownAppId_(std::move(ownAppId)) {}

    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    // The windows reported since the start, most recent first (the desktops report the active one only).
    std::vector<WindowIdentity> OpenWindows() override { return seen_; }

    // A report of the desktop's script: the window now active (both fields empty when none is).
    void Report(WindowIdentity window);

private:
    std::string ownAppId_;
    Listener listener_;
    std::vector<WindowIdentity> seen_;
};

}  // namespace tessel
