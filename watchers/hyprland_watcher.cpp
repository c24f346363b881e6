/*
 * Keeps a connection to the socket alive and passes focus lines to Report. ConnectNow starts an
 * attempt, and the socket's signals then lead to OnConnected or OnClosed; OnClosed starts
 * retryTimer_, which calls ConnectNow again. connected_ tells a lost connection from a failed
 * attempt, and retry_ holds the pause between attempts.
 */
#include "watchers/hyprland_watcher.h"

#include <algorithm>
#include <cstdlib>

namespace tessel {

namespace {

// Bytes read from the socket at a time.
constexpr qint64 kReadChunk = 4096;

}  // namespace

std::string HyprlandWatcher::EventSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* signature = std::getenv("HYPRLAND_INSTANCE_SIGNATURE");
    if (runtime == nullptr || *runtime == '\0' || signature == nullptr || *signature == '\0') return {};
    const std::string sig = signature;
    // The signature becomes one folder name in the path, so a slash, "." or ".." is refused.
    if (sig.find('/') != std::string::npos || sig == "." || sig == "..") return {};
    return std::string(runtime) + "/hypr/" + sig + "/.socket2.sock";
}

HyprlandWatcher::HyprlandWatcher(std::string socketPath, std::string ownAppId)
    : ReportedWindowWatcher(std::move(ownAppId)), socketPath_(std::move(socketPath)) {
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &HyprlandWatcher::ConnectNow);
    connect(&socket_, &QLocalSocket::connected, this, &HyprlandWatcher::OnConnected);
    // Both a closed connection and a failed attempt end in the unconnected state.
    connect(&socket_, &QLocalSocket::stateChanged, this, [this](QLocalSocket::LocalSocketState state) {
        if (state == QLocalSocket::UnconnectedState) OnClosed();
    });
    connect(&socket_, &QLocalSocket::readyRead, this, &HyprlandWatcher::OnReadable);
    // Comes after the connects because a local socket can connect or fail within this very call.
    ConnectNow();
}

HyprlandWatcher::~HyprlandWatcher() {
    // abort() changes the socket's state, which would otherwise run OnClosed and call the listener
    // or restart the timer during destruction.
    socket_.disconnect(this);
    socket_.abort();
}

WatcherStatus HyprlandWatcher::Status() const {
    WatcherStatus status;
    status.name = "hyprland";
    status.problem = connected_ ? WatcherProblem::None : WatcherProblem::Reconnecting;
    return status;
}

void HyprlandWatcher::ConnectNow() {
    if (socket_.state() != QLocalSocket::UnconnectedState) return;
    socket_.connectToServer(QString::fromStdString(socketPath_));
}

void HyprlandWatcher::OnConnected() {
    connected_ = true;
    retry_ = kFirstRetry;
    reader_.Reset();
    if (statusListener_) statusListener_();
}

void HyprlandWatcher::OnClosed() {
    const bool wasConnected = connected_;
    connected_ = false;
    reader_.Reset();
    if (wasConnected && statusListener_) statusListener_();
    if (retryTimer_.isActive()) return;
    // A connection that was up is tried again after the first pause; each failed attempt doubles it.
    if (!wasConnected) {
        retryTimer_.start(retry_);
        // Failed attempts wait 500, 1000, 2000 and so on to 16000 ms, then 30000, as 32000 is
        // capped.
        retry_ = std::min(retry_ * 2, kLongestRetry);
    } else {
        retry_ = kFirstRetry;
        retryTimer_.start(retry_);
    }
}

void HyprlandWatcher::OnReadable() {
    while (socket_.bytesAvailable() > 0) {
        const QByteArray bytes = socket_.read(kReadChunk);
        // An empty read despite reported bytes means an error; without the break the loop could
        // spin.
        if (bytes.isEmpty()) break;
        for (const std::string& line : reader_.Feed(std::string_view(bytes.constData(), bytes.size()))) {
            if (std::optional<WindowIdentity> window = ActiveWindowOfLine(line)) Report(std::move(*window));
        }
    }
}

}  // namespace tessel
