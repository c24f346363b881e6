// Turns the signals that ask a process to end (SIGTERM at logout or shutdown, SIGINT, SIGHUP) into a call on
// the window thread, so the program leaves through its exit sequence and removes its socket and events.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tessel {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers; onSignal runs on this object's thread for each signal that arrives. Only one
    // instance may be installed at a time. False when the handlers cannot be set up.
    bool Install(std::function<void()> onSignal);

private:
    void OnReadable();

    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tessel
