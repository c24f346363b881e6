// Which focused-window watcher the program starts: a pure choice over what the session offers, so that it is
// tested by a table; GatherSessionFacts reads the facts from the environment, the compositor and the session bus.
#pragma once

#include <string>

namespace tessel {

enum class WatcherKind {
    None,      // no display at all
    Hyprland,  // Hyprland's event socket
    Wlroots,   // the wlroots foreign-toplevel protocol (sway, river, labwc, Wayfire, ...)
    KWin,      // a KWin script that reports over the session bus (KDE Plasma 5 and 6)
    Gnome,     // a GNOME Shell extension that reports over the session bus
    X11,       // _NET_ACTIVE_WINDOW on the X display (on a Wayland session: XWayland's programs only)
};

// What the session offers, as far as the choice needs it.
struct SessionFacts {
    bool hyprlandSignature = false;  // HYPRLAND_INSTANCE_SIGNATURE is set (and not empty)
    bool waylandSession = false;     // WAYLAND_DISPLAY is set, or XDG_SESSION_TYPE is "wayland"
    bool foreignToplevel = false;    // the Wayland compositor offers zwlr_foreign_toplevel_manager_v1
    std::string currentDesktop;      // XDG_CURRENT_DESKTOP, a colon-separated list ("KDE", "ubuntu:GNOME")
    bool kwinOnBus = false;          // org.kde.KWin has an owner on the session bus
    bool gnomeShellOnBus = false;    // org.gnome.Shell has an owner on the session bus
    bool x11Display = false;         // DISPLAY is set
};

struct WatcherChoice {
    WatcherKind kind = WatcherKind::None;
    // The choice was made for a Wayland session: the X11 watcher then sees only the programs that run through
    // XWayland, and no watcher at all means a Wayland session without XWayland or a watcher for its desktop.
    bool onWayland = false;

    bool operator==(const WatcherChoice&) const = default;
};

// Hyprland when its signature is set; the wlroots protocol when the compositor offers it; KWin or GNOME Shell on
// a Wayland session of that desktop whose compositor is on the bus; else X11 when there is a display. On an X11
// session of KDE or GNOME the X11 watcher is chosen, since it sees every window without a script or extension.
WatcherChoice ChooseWatcher(const SessionFacts& facts);

// True when the colon-separated desktop list names desktop (ASCII letter case ignored).
bool DesktopListNames(const std::string& list, const std::string& desktop);

// Reads the facts of this session: the environment, a short connection to the Wayland compositor when there is
// one, and the owners of the compositors' names on the session bus.
SessionFacts GatherSessionFacts();

// The watcher's name as the rules' bus interface and tesselctl show it ("wlroots", "hyprland", ...); empty for
// None.
const char* WatcherKindName(WatcherKind kind);

}  // namespace tessel
