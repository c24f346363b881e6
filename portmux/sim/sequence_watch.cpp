/*
 * Sorts each request by command and sending thread into running figures. opener_ means something
 * only while depth_ is above 0, and one mutex guards both together with the figures, so See may be
 * called from several threads.
 */
#include "portmux/sim/sequence_watch.h"

#include "device/command_set.h"

namespace tessel::sim {

namespace {

// Success as the program reads a reply: its own command echoed, and no failure status.
bool AnsweredWithSuccess(const std::optional<Report>& reply, uint8_t command) {
    if (!reply || (*reply)[kReportCommandOffset] != command) return false;
    const uint8_t status = (*reply)[kReportStatusOffset];
    return status != kStatusFailFF && status != kStatusFailFE;
}

}  // namespace

void SequenceWatch::See(const Report& request, const std::optional<Report>& reply) {
    const std::thread::id sender = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    switch (static_cast<CommandCode>(request[kReportCommandOffset])) {
        case CommandCode::BeginUpdate: SeeBegin(sender, reply); break;
        case CommandCode::EndUpdate: SeeEnd(sender); break;
        default:
            if (depth_ > 0 && sender != opener_) ++figures_.intruding;
            break;
    }
}

void SequenceWatch::SeeBegin(std::thread::id sender, const std::optional<Report>& reply) {
    // Counted as intruding whatever the reply was; the depth and the opener stay as they are.
    if (depth_ > 0 && sender != opener_) {
        ++figures_.intruding;
        return;
    }
    if (!AnsweredWithSuccess(reply, static_cast<uint8_t>(CommandCode::BeginUpdate))) return;
    // Two successful begins of one thread raise the depth to 2 but add one to opened; its two ends
    // bring it back to 0 and add one to closedByOpener.
    if (depth_++ == 0) {
        opener_ = sender;
        ++figures_.opened;
    }
}

void SequenceWatch::SeeEnd(std::thread::id sender) {
    if (depth_ == 0) {
        ++figures_.unmatchedEnds;
    } else if (sender != opener_) {
        // The depth is left alone, so the sequence still counts as open for its opener.
        ++figures_.closedByOther;
    } else if (--depth_ == 0) {
        ++figures_.closedByOpener;
    }
}

SequenceFigures SequenceWatch::Figures() const {
    std::lock_guard lock(mutex_);
    SequenceFigures figures = figures_;
    figures.openAtEnd = depth_ > 0;
    return figures;
}

}  // namespace tessel::sim
