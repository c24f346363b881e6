#include "watchers/x11_watcher.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#include <xcb/xcb.h>

#include "watchers/process_executable.h"
#include "watchers/x11_properties.h"

namespace tessel {

namespace {

// How much of a property is asked for, in 32-bit units: a text of kMaxPropertyText bytes, a list of
// kMaxClientWindows windows.
constexpr uint32_t kTextUnits = (kMaxPropertyText + 3) / 4;
constexpr uint32_t kListUnits = kMaxClientWindows;

constexpr const char* kAtomNames[] = {"_NET_ACTIVE_WINDOW", "_NET_WM_NAME",     "UTF8_STRING",
                                      "_NET_WM_PID",        "_NET_CLIENT_LIST", "_NET_SUPPORTED"};

std::string LocalHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

struct X11Watcher::Atoms {
    xcb_atom_t activeWindow = XCB_NONE, wmName = XCB_NONE, utf8 = XCB_NONE, pid = XCB_NONE, clientList = XCB_NONE,
               supported = XCB_NONE;
};

std::unique_ptr<X11Watcher> X11Watcher::Connect(const std::string& display, bool onWayland, WatcherProblem* problem) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) xcb_disconnect(connection);
        *problem = WatcherProblem::CannotConnect;
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        *problem = WatcherProblem::CannotConnect;
        return nullptr;
    }
    *problem = WatcherProblem::None;
    return std::unique_ptr<X11Watcher>(new X11Watcher(connection, screens.data->root, onWayland));
}

X11Watcher::X11Watcher(xcb_connection_t* connection, uint32_t root, bool onWayland)
    : connection_(connection),
      root_(root),
      onWayland_(onWayland),
      atoms_(std::make_unique<Atoms>()),
      hostName_(LocalHostName()) {
    xcb_intern_atom_cookie_t cookies[std::size(kAtomNames)];
    for (std::size_t i = 0; i < std::size(kAtomNames); ++i)
        cookies[i] = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
    xcb_atom_t* targets[] = {&atoms_->activeWindow, &atoms_->wmName,     &atoms_->utf8,
                             &atoms_->pid,          &atoms_->clientList, &atoms_->supported};
    for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr)) {
            *targets[i] = reply->atom;
            std::free(reply);
        }
    }
    // Only the root window's property changes are asked for: the focus moving, the window manager starting.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    ReadSupported();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Watcher::OnReadable);
    DrainQueuedEventsSoon();
}

X11Watcher::~X11Watcher() {
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11Watcher::SetListener(Listener listener) {
    listener_ = std::move(listener);
    anyReported_ = false;
    QMetaObject::invokeMethod(this, &X11Watcher::CheckActiveWindow, Qt::QueuedConnection);
}

WatcherStatus X11Watcher::Status() const {
    WatcherStatus status;
    status.name = "x11";
    if (lost_)
        status.problem = WatcherProblem::ConnectionLost;
    else if (!supportsActiveWindow_)
        status.problem = WatcherProblem::NoActiveWindowHint;
    else if (onWayland_)
        status.problem = WatcherProblem::XWaylandOnly;
    else
        status.problem = WatcherProblem::None;
    return status;
}

std::vector<WindowIdentity> X11Watcher::OpenWindows() {
    std::vector<WindowIdentity> windows;
    if (lost_) return windows;
    const std::vector<uint32_t> ids =
        Cardinals(Property(root_, atoms_->clientList, XCB_ATOM_WINDOW, 32), kMaxClientWindows);
    for (uint32_t id : ids) {
        WindowIdentity identity;
        if (ReadIdentity(id, &identity) && !identity.ownWindow) windows.push_back(std::move(identity));
    }
    DrainQueuedEventsSoon();
    return windows;
}

void X11Watcher::OnReadable() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Anything else (errors of windows that vanished while they were read) is dropped.
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            HandlePropertyChange(change->window, change->atom);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection_) != 0) {
        // The display has gone: nothing more can come, and the socket would report itself readable forever.
        lost_ = true;
        notifier_->setEnabled(false);
    }
}

void X11Watcher::DrainQueuedEventsSoon() {
    if (drainQueued_) return;
    drainQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            drainQueued_ = false;
            if (!lost_) OnReadable();
        },
        Qt::QueuedConnection);
}

void X11Watcher::HandlePropertyChange(uint32_t window, uint32_t atom) {
    if (window != root_) return;
    if (atom == atoms_->activeWindow)
        CheckActiveWindow();
    else if (atom == atoms_->supported)
        ReadSupported();
}

void X11Watcher::ReadSupported() {
    const std::vector<uint32_t> atoms = Cardinals(Property(root_, atoms_->supported, XCB_ATOM_ATOM, 32), 4096);
    supportsActiveWindow_ = false;
    for (uint32_t atom : atoms) supportsActiveWindow_ = supportsActiveWindow_ || atom == atoms_->activeWindow;
}

uint32_t X11Watcher::ActiveWindowId() {
    const std::vector<uint32_t> ids = Cardinals(Property(root_, atoms_->activeWindow, XCB_ATOM_WINDOW, 32), 1);
    return ids.empty() ? XCB_NONE : ids.front();
}

void X11Watcher::CheckActiveWindow() {
    if (lost_ || !listener_) return;
    const uint32_t window = ActiveWindowId();
    // No window has the focus for a moment whenever the focused one closes, until the window manager gives it to
    // the next: that is no window to follow, and taking it for one would count as leaving the window the user
    // came from (a switch held while the key editor was open would then never come).
    if (window == XCB_NONE) return;
    if (anyReported_ && window == reported_) return;
    WindowIdentity identity;
    // A window that vanished before it could be read is not reported; the next focus change follows.
    if (!ReadIdentity(window, &identity)) return;
    reported_ = window;
    anyReported_ = true;
    listener_(identity);
}

bool X11Watcher::ReadIdentity(uint32_t window, WindowIdentity* identity) {
    bool gone = false;
    const std::vector<uint8_t> wmClass = Property(window, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, 8, &gone);
    if (gone) return false;
    const WindowClass parsed = ParseWindowClass(wmClass);
    identity->appInstance = parsed.instance;
    identity->appClass = parsed.className;
    identity->title = Utf8Text(Property(window, atoms_->wmName, atoms_->utf8, 8));
    if (identity->title.empty()) identity->title = Latin1Text(Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8));
    const std::vector<uint32_t> pid = Cardinals(Property(window, atoms_->pid, XCB_ATOM_CARDINAL, 32), 1);
    // A window of another machine (a program shown over the network) names a process id that means nothing here.
    const std::string machine = Latin1Text(Property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8));
    const bool local = machine.empty() || machine == hostName_;
    if (!pid.empty() && local) {
        identity->ownWindow = pid.front() == static_cast<uint32_t>(getpid());
        identity->executable = ExecutableOfProcess(pid.front());
    }
    return true;
}

std::vector<uint8_t> X11Watcher::Property(uint32_t window, uint32_t atom, uint32_t type, uint8_t format, bool* gone) {
    if (atom == XCB_NONE) return {};
    const uint32_t units = format == 32 ? kListUnits : kTextUnits;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, atom, type, 0, units), &error);
    if (gone != nullptr) *gone = error != nullptr && error->error_code == XCB_WINDOW;
    std::free(error);
    if (reply == nullptr) return {};
    std::vector<uint8_t> bytes;
    // A value of another type or format than asked for is not read.
    const bool typeMatches = type == XCB_GET_PROPERTY_TYPE_ANY || reply->type == type;
    if (typeMatches && reply->format == format) {
        const int length = xcb_get_property_value_length(reply);
        const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply));
        if (length > 0 && data != nullptr) bytes.assign(data, data + length);
    }
    std::free(reply);
    return bytes;
}

}  // namespace tessel
