// A focused-window watcher: reports, on the window thread, each window that comes to the front, lists the
// windows open now, and says whether it works and, when it cannot, why. The X11 watcher is one; watchers for
// Wayland desktops implement the same interface.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rules/window_identity.h"

namespace tessel {

// Why no watcher follows the focus, or what limits the one that does.
enum class WatcherProblem {
    None,
    NoDisplay,           // neither an X display nor a Wayland session
    WaylandOnly,         // a Wayland session without XWayland, and no watcher for its desktop
    CannotConnect,       // an X display is named, but it cannot be reached
    NoActiveWindowHint,  // the window manager does not report the active window (_NET_ACTIVE_WINDOW)
    ConnectionLost,      // the display went away while the program ran
    XWaylandOnly,        // works, but sees only the X11 programs of a Wayland session
    // The Wayland desktops' watchers:
    NoToplevelProtocol,  // the compositor does not offer (or stopped offering) the foreign-toplevel protocol
    Reconnecting,        // Hyprland's event socket went away (compositor restarting); tried again with a back-off
    ScriptNotLoaded,     // KWin refused the program's script, or its file is missing
    ExtensionMissing,    // the GNOME Shell extension is not installed
    ExtensionDisabled,   // the GNOME Shell extension is installed but not enabled (gnome-extensions enable)
    ExtensionFailed,     // GNOME Shell reports the extension as failed or out of date
};

struct WatcherStatus {
    std::string name;  // the active watcher ("x11"), empty when none runs
    WatcherProblem problem = WatcherProblem::NoDisplay;
    // What the note about the problem names, when it names something: the GNOME Shell extension's UUID.
    std::string detail;

    // Whether focus changes reach the rules (perhaps only some of them, XWaylandOnly).
    bool Working() const {
        return !name.empty() && (problem == WatcherProblem::None || problem == WatcherProblem::XWaylandOnly);
    }
};

class WindowWatcher {
public:
    // Called on the window thread with the window that has come to the front (all fields empty when no window
    // has the focus).
    using Listener = std::function<void(const WindowIdentity&)>;

    virtual ~WindowWatcher() = default;
    virtual void SetListener(Listener listener) = 0;
    virtual WatcherStatus Status() const = 0;
    // Called on the window thread whenever Status() changes while the watcher runs (an extension enabled, a
    // compositor back after a restart); a watcher whose status cannot change keeps this default.
    virtual void SetStatusListener(std::function<void()> listener) { (void)listener; }
    // The program windows open now, in the order the desktop lists them, without the program's own.
    virtual std::vector<WindowIdentity> OpenWindows() = 0;
};

}  // namespace tessel
