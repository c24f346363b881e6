// What the program knows of the focused window of another program: the fields a profile rule can match on. The
// focused-window watchers fill it in; the rules and the switcher only read it.
#pragma once

#include <string>

namespace tessel {

struct WindowIdentity {
    // The application id: on X11 the class part of WM_CLASS ("Firefox"); on Wayland the compositor's app id
    // ("org.mozilla.firefox").
    std::string appClass;
    // On X11 the instance part of WM_CLASS ("Navigator"); empty on Wayland.
    std::string appInstance;
    // The window's title (UTF-8).
    std::string title;
    // Base name of the window's program ("firefox-esr"); empty when it cannot be found out.
    std::string executable;
    // True for a window of this program itself (its main window, dialogs, editors): focus moving there changes no
    // profile, since the user came to edit one.
    bool ownWindow = false;

    bool operator==(const WindowIdentity&) const = default;
};

}  // namespace tessel
