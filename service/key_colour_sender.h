// Per-key colours on their way from SDK clients to the keyboard, coalesced: the colours of every LED are kept
// as last asked for and sent paced (PacedSender); colours whose send failed wait again, unless newer ones for
// the same LEDs came meanwhile.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <vector>

#include "profiles/light_mode_file.h"
#include "service/paced_sender.h"

namespace tessel {

class KeyColourSender : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const std::vector<LedColour>& colours, PacedSender::Finished finished)>;
    explicit KeyColourSender(Send send, QObject* parent = nullptr);

    // Keeps the colours (keyboard LED number, colour) over those not yet sent and makes sure a send follows.
    void Put(const std::vector<LedColour>& colours);
    // Forgets what waits (the keyboard went away).
    void Clear();
    bool Waiting() const { return !pending_.empty(); }
    int Sends() const { return pacer_.Sends(); }

private:
    void SendWaiting(PacedSender::Finished finished);

    Send send_;
    std::map<int, uint32_t> pending_;
    PacedSender pacer_;
    unsigned cleared_ = 0;  // what failed before the last Clear is not sent again
};

}  // namespace tessel
