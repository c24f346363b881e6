#include "watchers/wlr_toplevel_watcher.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <list>

// Generated from protocols/ by wayland-scanner at build time.
#include <wlr-foreign-toplevel-management-unstable-v1-client-protocol.h>

namespace tessel {

namespace {

constexpr const char* kManagerInterface = "zwlr_foreign_toplevel_manager_v1";
// The highest version of the protocol this code knows; a newer compositor is bound at this one.
constexpr uint32_t kManagerVersion = 3;
// Longest app id or title kept, in bytes: the rules match at most kMaxRuleFieldLength bytes, and a title is
// never shown whole; the cut falls on a character boundary.
constexpr std::size_t kMaxKeptText = 1024;

std::string Bounded(const char* text) {
    if (text == nullptr) return {};
    std::size_t length = strnlen(text, kMaxKeptText + 1);
    if (length > kMaxKeptText) {
        length = kMaxKeptText;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    return std::string(text, length);
}

}  // namespace

// One toplevel as the compositor last described it: what its events set since the last "done" is pending and
// becomes current at the next "done".
struct WlrToplevelWatcher::Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title, appId, pendingTitle, pendingAppId;
    bool activated = false, pendingActivated = false;
    bool described = false;  // a first "done" came
};

// The registry, the manager and the toplevels it announced; owned by the watcher, reached from the callbacks.
struct WlrToplevelWatcher::Binding {
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    bool finished = false;
    std::list<Toplevel> toplevels;  // stable addresses: each handle's user data points at its entry
};

namespace {

using Toplevel = WlrToplevelWatcher::Toplevel;
using Binding = WlrToplevelWatcher::Binding;

void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->pendingTitle = Bounded(title);
}
void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->pendingAppId = Bounded(appId);
}
void OnOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    bool activated = false;
    const auto* entries = static_cast<const uint32_t*>(states->data);
    const std::size_t count = states->size / sizeof(uint32_t);
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) activated = true;
    }
    static_cast<Toplevel*>(data)->pendingActivated = activated;
}
void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->title = toplevel->pendingTitle;
    toplevel->appId = toplevel->pendingAppId;
    toplevel->activated = toplevel->pendingActivated;
    toplevel->described = true;
}
void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    OnTitle, OnAppId, OnOutputEnter, OnOutputLeave, OnState, OnDone, OnClosed, OnParent,
};

void OnNewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* binding = static_cast<Binding*>(data);
    Toplevel& toplevel = binding->toplevels.emplace_back();
    toplevel.handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &toplevel);
}
void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
    auto* binding = static_cast<Binding*>(data);
    binding->finished = true;
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    binding->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnNewToplevel, OnFinished};

void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    toplevel->handle = nullptr;  // removed from the list after the batch of events (see CheckActiveWindow)
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* binding = static_cast<Binding*>(data);
    if (binding->manager != nullptr || std::strcmp(interface, kManagerInterface) != 0) return;
    binding->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(binding->manager, &kManagerListener, binding);
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Just whether the global exists, for the choice at start (nothing is bound).
void OnGlobalSeen(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, kManagerInterface) == 0) *static_cast<bool*>(data) = true;
}
const wl_registry_listener kProbeListener = {OnGlobalSeen, OnGlobalRemove};

wl_display* ConnectDisplay(const std::string& display) {
    return wl_display_connect(display.empty() ? nullptr : display.c_str());
}

}  // namespace

bool WlrToplevelWatcher::CompositorOffersProtocol(const std::string& display) {
    wl_display* connection = ConnectDisplay(display);
    if (connection == nullptr) return false;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &kProbeListener, &offered);
    const bool answered = wl_display_roundtrip(connection) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    return answered && offered;
}

std::unique_ptr<WlrToplevelWatcher> WlrToplevelWatcher::Connect(const std::string& display,
                                                                const std::string& ownAppId,
                                                                WatcherProblem* problem) {
    wl_display* connection = ConnectDisplay(display);
    if (connection == nullptr) {
        if (problem != nullptr) *problem = WatcherProblem::CannotConnect;
        return nullptr;
    }
    std::unique_ptr<WlrToplevelWatcher> watcher(new WlrToplevelWatcher(connection, ownAppId));
    if (!watcher->Bind()) {
        if (problem != nullptr) *problem = WatcherProblem::NoToplevelProtocol;
        return nullptr;
    }
    if (problem != nullptr) *problem = WatcherProblem::None;
    return watcher;
}

WlrToplevelWatcher::WlrToplevelWatcher(wl_display* display, std::string ownAppId)
    : display_(display), ownAppId_(std::move(ownAppId)), binding_(std::make_unique<Binding>()) {}

WlrToplevelWatcher::~WlrToplevelWatcher() {
    notifier_.reset();
    for (Toplevel& toplevel : binding_->toplevels) {
        if (toplevel.handle != nullptr) zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    }
    if (binding_->manager != nullptr) zwlr_foreign_toplevel_manager_v1_destroy(binding_->manager);
    if (binding_->registry != nullptr) wl_registry_destroy(binding_->registry);
    wl_display_disconnect(display_);
}

bool WlrToplevelWatcher::Bind() {
    binding_->registry = wl_display_get_registry(display_);
    wl_registry_add_listener(binding_->registry, &kRegistryListener, binding_.get());
    // The first round trip gives the globals (and binds the manager), the second the toplevels open now.
    if (wl_display_roundtrip(display_) < 0 || binding_->manager == nullptr) return false;
    if (wl_display_roundtrip(display_) < 0) return false;
    notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WlrToplevelWatcher::OnReadable);
    return true;
}

void WlrToplevelWatcher::SetListener(Listener listener) {
    listener_ = std::move(listener);
    anyReported_ = false;
    QTimer::singleShot(0, this, &WlrToplevelWatcher::CheckActiveWindow);
}

WatcherStatus WlrToplevelWatcher::Status() const {
    WatcherStatus status;
    status.name = "wlroots";
    status.problem = lost_ ? WatcherProblem::ConnectionLost
                     : binding_->finished ? WatcherProblem::NoToplevelProtocol
                                          : WatcherProblem::None;
    return status;
}

std::vector<WindowIdentity> WlrToplevelWatcher::OpenWindows() {
    std::vector<WindowIdentity> windows;
    for (const Toplevel& toplevel : binding_->toplevels) {
        if (toplevel.handle == nullptr || !toplevel.described) continue;
        WindowIdentity identity = IdentityOf(toplevel);
        if (!identity.ownWindow) windows.push_back(std::move(identity));
    }
    return windows;
}

void WlrToplevelWatcher::OnReadable() {
    // The notifier says data waits, so the read does not block; dispatching runs the callbacks above.
    if (wl_display_dispatch(display_) < 0) {
        Lose();
        return;
    }
    wl_display_flush(display_);
    CheckActiveWindow();
}

void WlrToplevelWatcher::Lose() {
    lost_ = true;
    notifier_.reset();
    // Focus is no longer known: the rules see no window rather than the last one for ever.
    if (listener_ && anyReported_ && reported_ != WindowIdentity{}) {
        reported_ = {};
        listener_(reported_);
    }
}

WindowIdentity WlrToplevelWatcher::IdentityOf(const Toplevel& toplevel) const {
    WindowIdentity identity;
    identity.appClass = toplevel.appId;
    identity.title = toplevel.title;
    identity.ownWindow = !ownAppId_.empty() && toplevel.appId == ownAppId_;
    return identity;
}

void WlrToplevelWatcher::CheckActiveWindow() {
    binding_->toplevels.remove_if([](const Toplevel& toplevel) { return toplevel.handle == nullptr; });
    WindowIdentity active;  // all empty: no window has the focus
    for (const Toplevel& toplevel : binding_->toplevels) {
        if (toplevel.described && toplevel.activated) {
            active = IdentityOf(toplevel);
            break;
        }
    }
    if (anyReported_ && active == reported_) return;
    reported_ = active;
    anyReported_ = true;
    if (listener_) listener_(reported_);
}

}  // namespace tessel
