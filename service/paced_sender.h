// What SDK clients ask of the keyboard, on its way there paced: what waits is sent at most once per interval,
// one send at a time, and a send that fails leaves its contents waiting to be sent again, so the latest asked
// for always reaches the keyboard. The keyboard stores what it is sent, so a client streaming an effect must not
// turn each of its frames into a write of the keyboard's memory.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace tessel {

// At most 10 sends a second. Each send is a whole update sequence that the keyboard writes to its memory; ten a
// second keeps a client's effect moving while the link stays free for the window and the keyboard's memory is not
// written at a client's frame rate.
inline constexpr std::chrono::milliseconds kOpenRgbSendInterval{100};

class PacedSender : public QObject {
    Q_OBJECT
public:
    // Called when the send has ended: true when it reached the keyboard.
    using Finished = std::function<void(bool reached)>;
    // waiting: whether anything waits. send: sends what waits now and calls finished once, on this thread.
    PacedSender(std::function<bool()> waiting, std::function<void(Finished finished)> send, QObject* parent = nullptr);

    // Something new waits: a send follows within the interval of the last one.
    void Schedule();
    // Nothing more is sent until the next Schedule (the keyboard went away).
    void Stop();
    bool Sending() const { return sending_; }
    int Sends() const { return sends_; }

private:
    void Flush();

    std::function<bool()> waiting_;
    std::function<void(Finished)> send_;
    QTimer timer_;
    QElapsedTimer sinceLastSend_;
    bool sending_ = false;
    int sends_ = 0;
    unsigned generation_ = 0;  // a send that ends after Stop does not schedule another
};

}  // namespace tessel
