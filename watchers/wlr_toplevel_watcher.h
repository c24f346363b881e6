// The watcher for wlroots compositors (sway, river, labwc, Wayfire and others): a connection of its own to the
// Wayland compositor, bound to zwlr_foreign_toplevel_manager_v1, following each toplevel's app id, title and
// activated state. The connection's descriptor sits in a socket notifier, so nothing runs while the compositor
// sends nothing; the active window is looked at after each batch of events, once the compositor's "done" has
// made each toplevel's changes whole.
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "watchers/window_watcher.h"

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;

namespace tessel {

class WlrToplevelWatcher : public QObject, public WindowWatcher {
    Q_OBJECT
public:
    // Connects to the compositor named by WAYLAND_DISPLAY (display: another name or path, for tests). Null,
    // with the reason in problem, when there is no compositor or it does not offer the protocol. ownAppId: the
    // app id of this program's own windows.
    static std::unique_ptr<WlrToplevelWatcher> Connect(const std::string& display, const std::string& ownAppId,
                                                       WatcherProblem* problem);
    // Whether the compositor of WAYLAND_DISPLAY offers the protocol (a short connection of its own).
    static bool CompositorOffersProtocol(const std::string& display = {});
    ~WlrToplevelWatcher() override;

    // The listener hears of the window at the front now (queued), then of every change.
    void SetListener(Listener listener) override;
    WatcherStatus Status() const override;
    std::vector<WindowIdentity> OpenWindows() override;

    struct Toplevel;
    struct Binding;

private:
    WlrToplevelWatcher(wl_display* display, std::string ownAppId);
    bool Bind();
    void OnReadable();
    // Reports the activated toplevel when it differs from the last one reported.
    void CheckActiveWindow();
    WindowIdentity IdentityOf(const Toplevel& toplevel) const;
    void Lose();

    wl_display* display_;
    std::string ownAppId_;
    std::unique_ptr<Binding> binding_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Listener listener_;
    WindowIdentity reported_;
    bool anyReported_ = false;
    bool lost_ = false;
};

}  // namespace tessel
