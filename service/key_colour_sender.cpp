#include "service/key_colour_sender.h"

#include <algorithm>

namespace tessel {

KeyColourSender::KeyColourSender(Send send, QObject* parent) : QObject(parent), send_(std::move(send)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &KeyColourSender::Flush);
}

void KeyColourSender::Put(const std::vector<LedColour>& colours) {
    for (const LedColour& c : colours) pending_[c.led] = c.colour;
    Schedule();
}

void KeyColourSender::Clear() {
    pending_.clear();
    timer_.stop();
}

void KeyColourSender::Schedule() {
    if (pending_.empty() || sending_ || timer_.isActive()) return;
    const qint64 interval = kKeyColourSendInterval.count();
    const qint64 wait = sinceLastSend_.isValid() ? std::max<qint64>(0, interval - sinceLastSend_.elapsed()) : 0;
    timer_.start(static_cast<int>(wait));
}

void KeyColourSender::Flush() {
    if (sending_ || pending_.empty()) return;
    std::vector<LedColour> colours;
    colours.reserve(pending_.size());
    for (const auto& [led, colour] : pending_) colours.push_back({led, colour, 0});
    pending_.clear();
    sending_ = true;
    sinceLastSend_.restart();
    ++sends_;
    send_(colours);
    sending_ = false;
    Schedule();  // colours that came in while it was sent
}

}  // namespace tessel
