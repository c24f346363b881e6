/*
 * Put merges colours into a map keyed by LED, and the pacer calls SendWaiting to empty it into one
 * send, whose callback takes failed colours back before reporting to the pacer.
 */
#include "service/key_colour_sender.h"

namespace tessel {

KeyColourSender::KeyColourSender(Send send, QObject* parent)
    : QObject(parent),
      send_(std::move(send)),
      pacer_([this] { return !pending_.empty(); }, [this](PacedSender::Finished finished) { SendWaiting(finished); },
             this) {}

void KeyColourSender::Put(const std::vector<LedColour>& colours) {
    for (const LedColour& c : colours) pending_[c.led] = c.colour;
    pacer_.Schedule();
}

void KeyColourSender::Clear() {
    pending_.clear();
    pacer_.Stop();
    ++cleared_;
}

void KeyColourSender::SendWaiting(PacedSender::Finished finished) {
    std::vector<LedColour> colours;
    colours.reserve(pending_.size());
    for (const auto& [led, colour] : pending_) colours.push_back({led, colour, 0});
    // Emptied before send_ runs, since its callback may put failed colours back.
    pending_.clear();
    send_(colours, [this, colours, finished, cleared = cleared_](bool reached) {
        // A Clear during the send has raised cleared_, so the captured count differs and nothing
        // returns.
        if (!reached && cleared == cleared_) {
            // Sent again with what came since: a newer colour of an LED wins over the one that failed.
            for (const LedColour& c : colours) pending_.try_emplace(c.led, c.colour);
        }
        finished(reached);
    });
}

}  // namespace tessel
