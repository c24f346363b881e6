// Per-key colours on their way from SDK clients to the keyboard, coalesced: the colours of every LED are kept
// as last asked for, and sent at most once per interval, one send at a time. The keyboard stores every colour
// it is sent, so a client streaming an effect must not turn each of its frames into a send; the last colours
// asked for are always sent.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "profiles/light_mode_file.h"

namespace tessel {

// At most 10 sends a second. Each send is a whole update sequence (eleven reports) that the keyboard writes
// to its memory; ten a second keeps a client's effect moving while the link stays free for the window and the
// keyboard's memory is not written at a client's frame rate.
inline constexpr std::chrono::milliseconds kKeyColourSendInterval{100};

class KeyColourSender : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const std::vector<LedColour>& colours)>;
    explicit KeyColourSender(Send send, QObject* parent = nullptr);

    // Keeps the colours (keyboard LED number, colour) over those not yet sent and makes sure a send follows.
    void Put(const std::vector<LedColour>& colours);
    // Forgets what waits (the keyboard went away).
    void Clear();
    bool Waiting() const { return !pending_.empty(); }
    int Sends() const { return sends_; }

private:
    void Flush();
    void Schedule();

    Send send_;
    std::map<int, uint32_t> pending_;
    QTimer timer_;
    QElapsedTimer sinceLastSend_;
    bool sending_ = false;
    int sends_ = 0;
};

}  // namespace tessel
