/*
 * Spaces sends out in time and lets only one run at once. Schedule starts the timer when the owner
 * has something waiting, Flush hands over to the owner's send function, and its completion calls
 * Schedule again. The outcome is ignored: a failed send is repeated only if the owner still
 * reports something waiting.
 */
#include "service/paced_sender.h"

#include <QPointer>
#include <algorithm>

namespace tessel {

PacedSender::PacedSender(std::function<bool()> waiting, std::function<void(Finished)> send, QObject* parent)
    : QObject(parent), waiting_(std::move(waiting)), send_(std::move(send)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PacedSender::Flush);
}

void PacedSender::Schedule() {
    if (!waiting_() || sending_ || timer_.isActive()) return;
    const qint64 interval = kOpenRgbSendInterval.count();
    // Counted from the start of the last send: with a 50 ms interval and 20 ms gone, it waits 30.
    // The first send waits 0.
    const qint64 wait = sinceLastSend_.isValid() ? std::max<qint64>(0, interval - sinceLastSend_.elapsed()) : 0;
    timer_.start(static_cast<int>(wait));
}

void PacedSender::Stop() {
    timer_.stop();
    sending_ = false;
    // Makes the completion of a send begun before the stop count for nothing.
    ++generation_;
}

void PacedSender::Flush() {
    if (sending_ || !waiting_()) return;
    sending_ = true;
    sinceLastSend_.restart();
    ++sends_;
    QPointer<PacedSender> self(this);
    const unsigned generation = generation_;
    send_([self, generation](bool) {
        if (self == nullptr || generation != self->generation_) return;
        self->sending_ = false;
        self->Schedule();  // what came in meanwhile, or what failed
    });
}

}  // namespace tessel
