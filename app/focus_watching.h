// The focused-window watcher the program runs, chosen once at start from the session it finds (see
// watchers/watcher_choice.h), started by watchers/watcher_start.h, with its status when it cannot work.
#pragma once

#include <string>

#include "watchers/watcher_start.h"

namespace tessel {

// programFolder: where the shipped KWin script lies (kwin/ beside the program).
StartedWatcher StartFocusWatcher(const std::string& programFolder);

// The application id of this program's own windows on Wayland, as Qt gives it to the compositor: the desktop
// file name when set, else the program file's base name behind the reversed organisation domain, if any.
std::string OwnWaylandAppId();

}  // namespace tessel
