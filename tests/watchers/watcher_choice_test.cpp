/*
 * Checks which watcher a set of session facts leads to and what the start of that choice reports
 * back. The first two tests hand plain values to ChooseWatcher and DesktopListNames, so they need
 * no desktop. The last one runs StartWatcher with a display and a bus that cannot be reached, and
 * compares the status and the parts it returns for six choices.
 */
#include "watchers/watcher_choice.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <cstdlib>

#include "watchers/watcher_start.h"

namespace tessel {
namespace {

// One row of the table. The second value in expected matches waylandSession in each row, also
// where no watcher is chosen, since that is how the start tells WaylandOnly from NoDisplay.
struct ChoiceCase {
    const char* what;
    SessionFacts facts;
    WatcherChoice expected;
};

SessionFacts Wayland(const char* desktop) {
    SessionFacts facts;
    facts.waylandSession = true;
    facts.currentDesktop = desktop;
    return facts;
}

TEST(WatcherChoice, FollowsTheOrderHyprlandWlrootsKdeGnomeThenX11) {
    SessionFacts hyprland = Wayland("Hyprland");
    hyprland.hyprlandSignature = true;
    hyprland.foreignToplevel = true;  // Hyprland offers the wlroots protocol too; its socket is preferred
    hyprland.x11Display = true;
    SessionFacts sway = Wayland("sway");
    sway.foreignToplevel = true;
    sway.x11Display = true;
    SessionFacts plasma = Wayland("KDE");
    plasma.kwinOnBus = true;
    plasma.x11Display = true;
    // Being named KDE is not enough: with kwinOnBus left unset the choice falls through to X11,
    // which is there through XWayland.
    SessionFacts plasmaWithoutKWin = Wayland("KDE");
    plasmaWithoutKWin.x11Display = true;
    SessionFacts ubuntu = Wayland("ubuntu:GNOME");
    ubuntu.gnomeShellOnBus = true;
    ubuntu.x11Display = true;
    SessionFacts gnomeNamedOtherwise = Wayland("gnome");
    gnomeNamedOtherwise.gnomeShellOnBus = true;
    // Here the bus and the desktop name disagree. GNOME Shell needs both, and as x11Display is
    // unset too, nothing is left to fall back to.
    SessionFacts shellOnBusOfAnotherDesktop = Wayland("KDE");
    shellOnBusOfAnotherDesktop.gnomeShellOnBus = true;
    SessionFacts otherWayland = Wayland("weston");
    otherWayland.x11Display = true;
    SessionFacts waylandWithoutXWayland = Wayland("weston");
    // Not built with Wayland(), so waylandSession keeps its default. KWin is on the bus, yet X11
    // must win outside a Wayland session.
    SessionFacts plasmaOnX11;
    plasmaOnX11.currentDesktop = "KDE";
    plasmaOnX11.kwinOnBus = true;
    plasmaOnX11.x11Display = true;
    SessionFacts gnomeOnX11;
    gnomeOnX11.currentDesktop = "GNOME";
    gnomeOnX11.gnomeShellOnBus = true;
    gnomeOnX11.x11Display = true;
    SessionFacts nothing;

    const ChoiceCase cases[] = {
        {"Hyprland by its signature", hyprland, {WatcherKind::Hyprland, true}},
        {"a wlroots compositor", sway, {WatcherKind::Wlroots, true}},
        {"Plasma on Wayland", plasma, {WatcherKind::KWin, true}},
        {"Plasma without KWin on the bus", plasmaWithoutKWin, {WatcherKind::X11, true}},
        {"GNOME in a desktop list", ubuntu, {WatcherKind::Gnome, true}},
        {"GNOME in lower case, no XWayland", gnomeNamedOtherwise, {WatcherKind::Gnome, true}},
        {"GNOME Shell on the bus of a KDE session", shellOnBusOfAnotherDesktop, {WatcherKind::None, true}},
        {"another Wayland compositor: XWayland only", otherWayland, {WatcherKind::X11, true}},
        {"Wayland without XWayland", waylandWithoutXWayland, {WatcherKind::None, true}},
        {"Plasma on X11", plasmaOnX11, {WatcherKind::X11, false}},
        {"GNOME on X11", gnomeOnX11, {WatcherKind::X11, false}},
        {"no display", nothing, {WatcherKind::None, false}},
    };
    for (const ChoiceCase& c : cases) EXPECT_EQ(ChooseWatcher(c.facts), c.expected) << c.what;
}

TEST(WatcherChoice, DesktopListsAreSplitAtColonsWithoutRegardToCase) {
    EXPECT_TRUE(DesktopListNames("ubuntu:GNOME", "GNOME"));
    EXPECT_TRUE(DesktopListNames("kde", "KDE"));
    // Entries are compared whole: both of these begin with GNOME and neither equals it. XKDE below
    // does the same for a match at the end.
    EXPECT_FALSE(DesktopListNames("GNOME-Classic:GNOME-Flashback", "GNOME"));
    EXPECT_FALSE(DesktopListNames("", "KDE"));
    EXPECT_FALSE(DesktopListNames("XKDE", "KDE"));
}

TEST(WatcherStart, AWatcherThatCannotStartSaysWhichAndWhy) {
    // libwayland takes an absolute path as the socket itself, so XDG_RUNTIME_DIR plays no part and
    // the connection fails.
    setenv("WAYLAND_DISPLAY", "/nonexistent/wayland-0", 1);
    setenv("DISPLAY", ":nonexistent", 1);
    WatcherSetup setup;
    setup.bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    setup.kwinScript = "/nonexistent/tessel-focus.js";
    // running expects a watcher object; reported expects the part set only for KWin and GNOME,
    // whose windows are reported by a script.
    struct Case {
        WatcherChoice choice;
        const char* name;
        WatcherProblem problem;
        bool running, reported;
    } const cases[] = {
        {{WatcherKind::None, true}, "", WatcherProblem::WaylandOnly, false, false},
        {{WatcherKind::None, false}, "", WatcherProblem::NoDisplay, false, false},
        {{WatcherKind::Wlroots, true}, "wlroots", WatcherProblem::CannotConnect, false, false},
        {{WatcherKind::X11, true}, "x11", WatcherProblem::CannotConnect, false, false},
        // The KWin and GNOME watchers run and wait for their scripts; the status says what is missing.
        {{WatcherKind::KWin, true}, "kwin", WatcherProblem::ScriptNotLoaded, true, true},
        {{WatcherKind::Gnome, true}, "gnome", WatcherProblem::ExtensionMissing, true, true},
    };
    for (const Case& c : cases) {
        const StartedWatcher started = StartWatcher(c.choice, setup);
        EXPECT_EQ(started.Status().name, c.name);
        EXPECT_EQ(started.Status().problem, c.problem) << c.name;
        EXPECT_EQ(started.watcher != nullptr, c.running) << c.name;
        EXPECT_EQ(started.reported != nullptr, c.reported) << c.name;
    }
    // setenv changes the whole process, so the unreachable names are removed before another test
    // can read them.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
}

}  // namespace
}  // namespace tessel
