// The watcher for Hyprland: reads the compositor's event socket
// ($XDG_RUNTIME_DIR/hypr/$HYPRLAND_INSTANCE_SIGNATURE/.socket2.sock) and reports each "activewindow" line. When
// the socket closes or cannot be reached (the compositor restarts), it connects again after a pause that doubles
// up to a limit, so a compositor that stays away costs one attempt in a while, never a busy loop.
#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "watchers/hyprland_events.h"
#include "watchers/reported_window_watcher.h"

namespace tessel {

// Each "activewindow" line is reported as the desktops' scripts report theirs.
class HyprlandWatcher : public ReportedWindowWatcher {
    Q_OBJECT
public:
    // First pause before connecting again, and the longest one.
    static constexpr std::chrono::milliseconds kFirstRetry{500};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};

    // The event socket of the running Hyprland from the environment; empty when its signature or the runtime
    // folder is not set, or the signature would leave the folder.
    static std::string EventSocketPath();

    // Starts connecting to socketPath at once. ownAppId: the class of this program's own windows.
    HyprlandWatcher(std::string socketPath, std::string ownAppId);
    ~HyprlandWatcher() override;

    WatcherStatus Status() const override;
    void SetStatusListener(std::function<void()> listener) override { statusListener_ = std::move(listener); }

    // The pause before the next attempt (for tests).
    std::chrono::milliseconds NextRetry() const { return retry_; }

private:
    void ConnectNow();
    void OnConnected();
    void OnClosed();
    void OnReadable();

    std::string socketPath_;
    QLocalSocket socket_;
    QTimer retryTimer_;
    std::chrono::milliseconds retry_ = kFirstRetry;
    HyprlandLineReader reader_;
    std::function<void()> statusListener_;
    bool connected_ = false;
};

}  // namespace tessel
