// Key capture of the key editor's single-key page: which key a translated key event gives the edited key, if
// any. Each key is captured once per press however long it is held; media keys go on to the system.
#pragma once

#include <bitset>
#include <cstdint>

#include "config/native_key_translation.h"

namespace tessel {

enum class CaptureAction {
    PassOn,   // not ours: the window system handles the event as usual
    Swallow,  // consumed, nothing captured
    Capture,  // consumed; the edited key becomes `code`
};

struct CaptureOutcome {
    CaptureAction action = CaptureAction::PassOn;
    uint16_t code = 0;  // with Capture: the captured key code
};

class KeyCapture {
public:
    // keyboardMode: the page's KB choice is checked. Ordinary keys are captured only then, on a fresh press, and
    // Print Screen on its release; the Windows and Application keys are captured in either mode, on their press,
    // or on their release when the press never arrived.
    CaptureOutcome HandleKeyMessage(const KeyMessage& message, bool keyboardMode);
    // Forgets which keys are held (when the page is left).
    void Reset() { held_.reset(); }

private:
    std::bitset<0x200> held_;
};

}  // namespace tessel
