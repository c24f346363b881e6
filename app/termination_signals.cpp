/*
 * Carries termination signals out of the handler and into the Qt event loop. The handler writes
 * one byte to a pipe, the notifier sees it become readable, and the callback then runs as ordinary
 * code, free of the limits on signal handlers.
 */
#include "app/termination_signals.h"

#include <QSocketNotifier>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace tessel {

namespace {

// The pipe from the signal handler to the window thread; a handler may only write to a descriptor.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 'T';
    const ssize_t n = write(g_signalPipe[1], &byte, 1);
    (void)n;  // a full pipe already holds a pending request
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    // Default actions come back before the pipe closes, so a late signal cannot write to a closed
    // descriptor.
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    notifier_.reset();
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

bool TerminationSignals::Install(std::function<void()> onSignal) {
    // The pipe is shared by the whole process, so a second installation is refused.
    if (notifier_ || g_signalPipe[0] >= 0) return false;
    // Non-blocking matters at both ends: the handler cannot stall on a full pipe, and the draining
    // loop ends once it is empty.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    onSignal_ = std::move(onSignal);
    notifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
    return true;
}

void TerminationSignals::OnReadable() {
    char buffer[64];
    // Draining merges signals that arrived close together into one callback.
    while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {}
    if (onSignal_) onSignal_();
}

}  // namespace tessel
