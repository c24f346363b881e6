// Starts the watcher the choice names and says how it stands: the one place where the program turns a
// WatcherChoice into a running watcher, so that the program and tesselctl info see the same status.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <string>

#include "watchers/reported_window_watcher.h"
#include "watchers/watcher_choice.h"
#include "watchers/window_watcher.h"

namespace tessel {

struct WatcherSetup {
    std::string kwinScript;  // the path of the shipped KWin script
    std::string ownAppId;    // the application id of this program's own windows on Wayland
    QDBusConnection bus = QDBusConnection::sessionBus();  // where KWin and GNOME Shell are asked
};

struct StartedWatcher {
    std::unique_ptr<WindowWatcher> watcher;  // null when none could start
    // For the KWin and GNOME watchers: the watcher whose script reports over the bus (the program hands the
    // reports of its bus interface to it); null otherwise.
    ReportedWindowWatcher* reported = nullptr;
    // The status when none started (the running watcher's own Status() otherwise).
    WatcherStatus unavailable;

    WatcherStatus Status() const { return watcher ? watcher->Status() : unavailable; }
};

StartedWatcher StartWatcher(const WatcherChoice& choice, const WatcherSetup& setup);

}  // namespace tessel
