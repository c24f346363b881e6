// The macro recorder: turns the key messages that arrive while recording into macro steps, each with the time
// since the previous recorded event. Auto-repeats are swallowed, media keys the system handles are passed on,
// and keys the system delivers as releases only get a press step of their own.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "config/configuration_image.h"
#include "config/native_key_translation.h"

namespace tessel {

// Pause between the press step added for a key that arrives as a release only and that release.
inline constexpr uint32_t kReleaseOnlyPressDelay = 2;

// A step as recorded: the measured delay goes to the step before it when inserted (macro_editing.h).
struct RecordedStep {
    uint32_t delay = 0;  // milliseconds since the previous recorded event
    uint16_t keyCode = 0;
    uint16_t action = kActionPress;
};

struct RecorderOutcome {
    bool consumed = false;            // false: the event goes on to the window system's normal handling
    std::vector<RecordedStep> steps;  // in order; empty when nothing is recorded
};

class MacroRecorder {
public:
    // Starts recording. startTime is the time of the event that started it (in the clock of the key events), so
    // the first recorded event's delay is the time since then.
    void Start(uint64_t startTime);
    void Stop();
    bool IsRecording() const { return recording_; }

    // One translated key event. While not recording nothing is consumed or recorded.
    RecorderOutcome HandleKeyMessage(const KeyMessage& message);

private:
    uint32_t DelaySinceLastEvent(uint64_t now);

    bool recording_ = false;
    uint64_t lastEventTime_ = 0;
    std::bitset<0x200> held_;  // key codes below 0x200 seen going down and not yet up
};

}  // namespace tessel
