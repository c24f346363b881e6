// The X11 watcher: follows the window manager's _NET_ACTIVE_WINDOW on the root window through property-change
// events read when the display connection has data (no polling, no wake-up while the focus stays), and reads
// the focused window's WM_CLASS, its title (_NET_WM_NAME, else WM_NAME) and its executable (_NET_WM_PID). On a
// Wayland session it sees the programs that run through XWayland.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watchers/window_watcher.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace tessel {

class X11Watcher : public QObject, public WindowWatcher {
    Q_OBJECT
public:
    // Connects to the display (empty: $DISPLAY). Null, with the reason in problem, when it cannot be reached.
    // onWayland: the display is XWayland's, inside a Wayland session.
    static std::unique_ptr<X11Watcher> Connect(const std::string& display, bool onWayland, WatcherProblem* problem);
    ~X11Watcher() override;

    // The listener hears of the window at the front now (queued), then of every change.
    void SetListener(Listener listener) override;
    WatcherStatus Status() const override;
    std::vector<WindowIdentity> OpenWindows() override;

private:
    struct Atoms;
    X11Watcher(xcb_connection_t* connection, uint32_t root, bool onWayland);

    void OnReadable();
    void HandlePropertyChange(uint32_t window, uint32_t atom);
    // Reads _NET_ACTIVE_WINDOW and reports the window when it differs from the last one reported.
    void CheckActiveWindow();
    void ReadSupported();
    // The window's identity; false when the window is gone.
    bool ReadIdentity(uint32_t window, WindowIdentity* identity);
    // A property's bytes when it has the type and format asked for; gone tells whether the window no longer
    // exists.
    std::vector<uint8_t> Property(uint32_t window, uint32_t atom, uint32_t type, uint8_t format, bool* gone = nullptr);
    uint32_t ActiveWindowId();
    // Events read from the socket during a request's reply wait are handled on the next turn of the loop.
    void DrainQueuedEventsSoon();

    xcb_connection_t* connection_;
    uint32_t root_;
    bool onWayland_;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Listener listener_;
    std::string hostName_;
    uint32_t reported_ = 0;
    bool anyReported_ = false;
    bool supportsActiveWindow_ = false;
    bool lost_ = false;
    bool drainQueued_ = false;
};

}  // namespace tessel
