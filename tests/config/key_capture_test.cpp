/*
 * Feeds sequences of key events through a KeyCapture and compares the outcome of each event with a
 * written list. The events start as Linux evdev codes, pass through TranslateNativeKeyEvent and
 * end in HandleKeyMessage, so translation and capture are tested together. An outcome depends on
 * what the same capture saw earlier, which is why the order of events within a case matters.
 */
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/key_capture.h"

namespace tessel {
namespace {

enum Kind { Press, Release, Repeated };
struct Event {
    uint32_t evdev;
    Kind kind;
};

// The outcome of each event through one capture, written as "pass", "swallow" or "capture XXX".
std::vector<std::string> Capture(const std::vector<Event>& events, bool keyboardMode) {
    // One object serves the whole sequence so that it can remember held keys; a new one for each
    // call keeps the cases independent.
    KeyCapture capture;
    std::vector<std::string> outcomes;
    for (const Event& e : events) {
        // Native key codes are evdev codes moved up by a fixed offset. Release and repeat travel
        // as separate flags, both false for a plain press.
        const auto message =
            TranslateNativeKeyEvent({e.evdev + kEvdevToNativeOffset, e.kind == Release, e.kind == Repeated, 0});
        const CaptureOutcome outcome = capture.HandleKeyMessage(message.value(), keyboardMode);
        char text[16];
        // The text is formatted for every outcome but used only for a capture. The prefix and
        // three hex digits take 11 characters plus the terminator, which 16 bytes hold.
        std::snprintf(text, sizeof text, "capture %03X", outcome.code);
        outcomes.push_back(outcome.action == CaptureAction::PassOn    ? "pass"
                           : outcome.action == CaptureAction::Swallow ? "swallow"
                                                                      : text);
    }
    return outcomes;
}

using Outcomes = std::vector<std::string>;

TEST(KeyCapture, Rules) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool keyboardMode;
        Outcomes expected;
    };
    // In the KEY_B case the second Press carries no repeat flag and is still swallowed: the key
    // counts as held until its release, whatever the flag says.
    const Case cases[] = {
        {"a key is captured on its press; its release changes nothing",
         {{KEY_A, Press}, {KEY_A, Release}},
         true,
         {"capture 01E", "swallow"}},
        {"holding a key captures it once",
         {{KEY_B, Press}, {KEY_B, Repeated}, {KEY_B, Repeated}, {KEY_B, Press}, {KEY_B, Release}},
         true,
         {"capture 030", "swallow", "swallow", "swallow", "swallow"}},
        {"pressed again after its release, it is captured again",
         {{KEY_A, Press}, {KEY_A, Release}, {KEY_A, Press}},
         true,
         {"capture 01E", "swallow", "capture 01E"}},
        {"Print Screen is captured once, on its release",
         {{KEY_SYSRQ, Press}, {KEY_SYSRQ, Repeated}, {KEY_SYSRQ, Release}},
         true,
         {"swallow", "swallow", "capture 137"}},
        {"Print Screen whose press the desktop took", {{KEY_SYSRQ, Release}}, true, {"capture 137"}},
        {"the Windows and Application keys are captured once",
         {{KEY_LEFTMETA, Press},
          {KEY_LEFTMETA, Repeated},
          {KEY_LEFTMETA, Release},
          {KEY_RIGHTMETA, Press},
          {KEY_COMPOSE, Press}},
         true,
         {"capture 15B", "swallow", "swallow", "capture 15C", "capture 15D"}},
        {"a Windows key whose press the desktop took is captured on its release",
         {{KEY_RIGHTMETA, Release}},
         true,
         {"capture 15C"}},
        {"media keys are passed on",
         {{KEY_VOLUMEUP, Press}, {KEY_VOLUMEUP, Release}, {KEY_PLAYPAUSE, Press}},
         true,
         {"pass", "pass", "pass"}},
        {"in mouse mode keys are swallowed, not captured",
         {{KEY_A, Press}, {KEY_SYSRQ, Release}, {KEY_VOLUMEDOWN, Press}},
         false,
         {"swallow", "swallow", "pass"}},
        {"the Windows keys are captured in mouse mode too", {{KEY_LEFTMETA, Press}}, false, {"capture 15B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Capture(c.events, c.keyboardMode), c.expected) << c.name;
}

}  // namespace
}  // namespace tessel
