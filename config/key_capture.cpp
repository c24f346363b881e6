#include "config/key_capture.h"

#include "config/key_codes.h"

namespace tessel {

namespace {

constexpr uint16_t kPrintScreen = 0x137;
constexpr uint16_t kLeftWin = 0x15B;
constexpr uint16_t kApplication = 0x15D;  // left Win, right Win and Application are 0x15B..0x15D

bool IsWindowsOrApplicationKey(uint16_t code) { return code >= kLeftWin && code <= kApplication; }

}  // namespace

CaptureOutcome KeyCapture::HandleKeyMessage(const KeyMessage& message, bool keyboardMode) {
    const uint16_t code = KeyCodeOfMessage(message);
    if (code == kNoKey || IsCaptureExcluded(code)) return {CaptureAction::PassOn, 0};

    const bool release = message.IsRelease();
    const bool wasHeld = held_.test(code);
    held_.set(code, !release);
    // A press of a key that is still down is a repeat, whether or not the window system flags it.
    const bool freshPress = !release && !message.IsRepeat() && !wasHeld;

    bool capture = false;
    if (code == kPrintScreen) {
        capture = keyboardMode && release;
    } else if (IsWindowsOrApplicationKey(code)) {
        // The desktop may take the press of these keys; their release then stands for it.
        capture = freshPress || (release && !wasHeld);
    } else {
        capture = keyboardMode && freshPress;
    }
    return capture ? CaptureOutcome{CaptureAction::Capture, code} : CaptureOutcome{CaptureAction::Swallow, 0};
}

}  // namespace tessel
