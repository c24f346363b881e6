// Follows update sequences as the simulated keyboard takes them, with the thread that sent each report: shows
// whether another thread's report landed inside an open sequence, or an EndUpdate closed a sequence that
// another thread opened. Install it with SimKeyboard::SetRequestWatch; it keeps no reference to the keyboard.
#pragma once

#include <mutex>
#include <optional>
#include <thread>

#include "device/command_report.h"

namespace tessel::sim {

struct SequenceFigures {
    long opened = 0;          // BeginUpdate answered with success while no sequence was open
    long closedByOpener = 0;  // EndUpdate of the thread that opened the sequence
    long closedByOther = 0;   // EndUpdate of another thread while a sequence was open
    long intruding = 0;       // any other report of another thread while a sequence was open
    long unmatchedEnds = 0;   // EndUpdate while no sequence was open
    bool openAtEnd = false;   // a sequence still open when the figures were read
};

class SequenceWatch {
public:
    // A sequence opens when the keyboard answers a BeginUpdate with success (a BeginUpdate of the thread that
    // holds the open sequence nests in it) and closes with the matching EndUpdate, answered or not: the
    // keyboard has taken it either way.
    void See(const Report& request, const std::optional<Report>& reply);
    SequenceFigures Figures() const;

private:
    void SeeBegin(std::thread::id sender, const std::optional<Report>& reply);
    void SeeEnd(std::thread::id sender);

    mutable std::mutex mutex_;
    SequenceFigures figures_;
    std::thread::id opener_;
    int depth_ = 0;  // 0: no sequence open
};

}  // namespace tessel::sim
