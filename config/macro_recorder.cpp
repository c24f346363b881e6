#include "config/macro_recorder.h"

#include <limits>

#include "config/key_codes.h"

namespace tessel {

void MacroRecorder::Start(uint64_t startTime) {
    recording_ = true;
    lastEventTime_ = startTime;
    held_.reset();
}

void MacroRecorder::Stop() {
    recording_ = false;
    held_.reset();
}

uint32_t MacroRecorder::DelaySinceLastEvent(uint64_t now) {
    // An event stamped before the last one (a clock that went back) counts as no pause.
    if (now <= lastEventTime_) return 0;
    const uint64_t delay = now - lastEventTime_;
    return delay > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(delay);
}

RecorderOutcome MacroRecorder::HandleKeyMessage(const KeyMessage& message) {
    RecorderOutcome outcome;
    if (!recording_) return outcome;
    const uint16_t code = KeyCodeOfMessage(message);
    if (code == kNoKey || IsCaptureExcluded(code)) return outcome;
    outcome.consumed = true;

    const bool release = message.IsRelease();
    const bool wasHeld = held_.test(code);
    // A repeat, flagged or not (a second press of a key that is still down), records nothing.
    if (!release && (message.IsRepeat() || wasHeld)) return outcome;

    const uint32_t delay = DelaySinceLastEvent(message.timestamp);
    if (release && !wasHeld && IsReleaseOnlyKey(code)) {
        // Some keys reach the program as a release only: a press step goes first, taking the pause since the
        // previous event, and the release follows it at once. One whose press did arrive is recorded as it came.
        outcome.steps.push_back({delay, code, kActionPress});
        outcome.steps.push_back({kReleaseOnlyPressDelay, code, kActionRelease});
    } else {
        outcome.steps.push_back({delay, code, release ? kActionRelease : kActionPress});
    }
    lastEventTime_ = message.timestamp;
    held_.set(code, !release);
    return outcome;
}

}  // namespace tessel
