/*
 * Picks a watcher in two separate steps: GatherSessionFacts does all the asking and fills a
 * SessionFacts, and ChooseWatcher decides from those values alone. The order of the tests in
 * ChooseWatcher is the ranking, so the first match wins. DesktopListNames serves both the KDE and
 * the GNOME test.
 */
#include "watchers/watcher_choice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "watchers/wlr_toplevel_watcher.h"

namespace tessel {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for most negative values, which a plain char can hold, hence
               // the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool NameHasOwner(const QDBusConnection& bus, const char* name) {
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(name));
    return reply.isValid() && reply.value();
}

}  // namespace

bool DesktopListNames(const std::string& list, const std::string& desktop) {
    std::string_view rest = list;
    while (true) {
        const std::size_t colon = rest.find(':');
        // For "ubuntu:GNOME" the first pass compares "ubuntu", the second "GNOME"; whole entries
        // must match, so "GNOME-Classic" is not "GNOME". With no colon left, substr takes the
        // rest.
        if (EqualsIgnoringCase(rest.substr(0, colon), desktop)) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

WatcherChoice ChooseWatcher(const SessionFacts& facts) {
    if (facts.hyprlandSignature) return {WatcherKind::Hyprland, true};
    if (facts.waylandSession) {
        if (facts.foreignToplevel) return {WatcherKind::Wlroots, true};
        // A name on the bus is not enough: the session's desktop list must agree, or the choice
        // falls through to the later tests.
        if (facts.kwinOnBus && DesktopListNames(facts.currentDesktop, "KDE")) return {WatcherKind::KWin, true};
        if (facts.gnomeShellOnBus && DesktopListNames(facts.currentDesktop, "GNOME")) {
            return {WatcherKind::Gnome, true};
        }
        if (facts.x11Display) return {WatcherKind::X11, true};
        return {WatcherKind::None, true};
    }
    if (facts.x11Display) return {WatcherKind::X11, false};
    return {WatcherKind::None, false};
}

SessionFacts GatherSessionFacts() {
    SessionFacts facts;
    facts.hyprlandSignature = EnvironmentSet("HYPRLAND_INSTANCE_SIGNATURE");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    facts.waylandSession =
        EnvironmentSet("WAYLAND_DISPLAY") || (sessionType != nullptr && EqualsIgnoringCase(sessionType, "wayland"));
    // ChooseWatcher tests the signature before anything else, so the facts left at their defaults
    // cannot change the result.
    if (facts.hyprlandSignature) return facts;  // nothing else is asked then
    // Needs the display name itself; a session known as Wayland from XDG_SESSION_TYPE alone keeps
    // foreignToplevel false.
    if (EnvironmentSet("WAYLAND_DISPLAY")) facts.foreignToplevel = WlrToplevelWatcher::CompositorOffersProtocol();
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) facts.currentDesktop = desktop;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    facts.kwinOnBus = NameHasOwner(bus, "org.kde.KWin");
    facts.gnomeShellOnBus = NameHasOwner(bus, "org.gnome.Shell");
    facts.x11Display = EnvironmentSet("DISPLAY");
    return facts;
}

const char* WatcherKindName(WatcherKind kind) {
    switch (kind) {
        case WatcherKind::Hyprland: return "hyprland";
        case WatcherKind::Wlroots: return "wlroots";
        case WatcherKind::KWin: return "kwin";
        case WatcherKind::Gnome: return "gnome";
        case WatcherKind::X11: return "x11";
        case WatcherKind::None: break;
    }
    return "";
}

}  // namespace tessel
