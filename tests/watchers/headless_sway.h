// A headless sway for the tests of the wlroots watcher: its own runtime folder, the output of the headless
// backend, Wayland clients started inside it and focus moved with swaymsg. sway refuses to run as root, so under
// root it and its clients run as the account nobody (setpriv); the test process, as root, still reaches the socket.
#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tessel::test {

class HeadlessSway {
public:
    HeadlessSway();
    ~HeadlessSway();

    // Starts sway and waits for its sockets; false with the reason in why (sway not installed, did not start).
    bool Start(std::string* why);
    // The path of the Wayland socket, for WAYLAND_DISPLAY or wl_display_connect.
    const std::string& WaylandSocket() const { return waylandSocket_; }
    // Starts a Wayland client (e.g. weston-flower) inside the compositor; false when it is not installed.
    bool Launch(const QString& program);
    // Runs swaymsg with the arguments; true when it succeeded.
    bool Message(const QStringList& arguments);
    // Waits until a window with the app id is mapped (up to a few seconds).
    bool WaitForWindow(const QString& appId);
    // The environment a process needs to run inside the compositor as the account it runs as.
    QStringList ClientCommand(const QString& program, const QStringList& arguments) const;

private:
    TempFolder folder_;
    std::string runtime_;
    std::string waylandSocket_;
    std::string swaySocket_;
    std::unique_ptr<QProcess> sway_;
    std::vector<std::unique_ptr<QProcess>> clients_;
};

}  // namespace tessel::test
