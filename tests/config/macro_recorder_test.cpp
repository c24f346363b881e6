/*
 * Checks how key events become macro rows. An event is translated into a KeyMessage and handed to
 * a MacroRecorder between Start and Stop, and the steps that come out go into the rows through
 * InsertRecordedStep. A step arrives with the time since the step before it, while a row holds the
 * pause after it, so each insertion moves the new delay onto the row before. The rows are compared
 * as text, and some tests also check whether an event was consumed. The last two tests call
 * InsertRecordedStep directly.
 */
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/macro_area.h"
#include "config/macro_editing.h"
#include "config/macro_recorder.h"
#include "tests/support/sim_keys.h"

namespace tessel {
namespace {

using test::kKeyARecord;
using test::kKeyBRecord;
constexpr uint16_t kPrint = 0x137;

struct KeyEvent {
    uint32_t evdev;
    bool release;
    bool autoRepeat;
    uint64_t time;
};
KeyEvent Down(uint32_t evdev, uint64_t time) { return {evdev, false, false, time}; }
KeyEvent Up(uint32_t evdev, uint64_t time) { return {evdev, true, false, time}; }
// asRelease models a held key that is delivered as release and press pairs: the release half
// carries both flags.
KeyEvent Repeat(uint32_t evdev, uint64_t time, bool asRelease = false) { return {evdev, asRelease, true, time}; }

// value() throws for a key that has no translation, so the tests can only use keys the translation
// knows.
KeyMessage Message(const KeyEvent& e) {
    return TranslateNativeKeyEvent({e.evdev + kEvdevToNativeOffset, e.release, e.autoRepeat, e.time}).value();
}

// Key codes come out in decimal: a Print Screen press with delay 2 reads "(311 down 2)", as 0x137
// is 311. A failed comparison then shows both row lists in full.
std::string Describe(const std::vector<MacroStep>& rows) {
    std::string text;
    for (const MacroStep& s : rows) {
        text += "(" + std::to_string(s.keyCode) + (s.action == kActionPress ? " down " : " up ") +
                std::to_string(s.delay) + ")";
    }
    return text;
}

// Records the events from time 0 into the rows, as the macro page does: each step's delay adjusted by the option,
// inserted after the selection, which then moves to it.
struct Session {
    MacroRecorder recorder;
    std::vector<MacroStep> rows;
    int selected = -1;
    bool option = true;
    std::vector<bool> consumed;

    void Run(std::initializer_list<KeyEvent> events, uint64_t start = 0) {
        recorder.Start(start);
        for (const KeyEvent& e : events) {
            const RecorderOutcome outcome = recorder.HandleKeyMessage(Message(e));
            consumed.push_back(outcome.consumed);
            for (const RecordedStep& step : outcome.steps) {
                // The returned index becomes the new selection, so when one event gives two steps
                // the second lands right after the first.
                selected =
                    InsertRecordedStep(rows, selected, {RecordedDelay(step.delay, option), step.keyCode, step.action});
            }
        }
        recorder.Stop();
    }
};

std::vector<MacroStep> Rows(std::initializer_list<MacroStep> steps) { return steps; }

TEST(MacroRecorder, PressAndReleaseGiveTheirPauseOnThePress) {
    Session s;
    s.Run({Down(KEY_A, 1000), Up(KEY_A, 1200)}, 1000);
    EXPECT_EQ(Describe(s.rows), Describe(Rows({{200, kKeyARecord, kActionPress}, {0, kKeyARecord, kActionRelease}})));
    EXPECT_EQ(s.consumed, (std::vector<bool>{true, true}));
}

TEST(MacroRecorder, PausesFollowTheStepsTheyComeAfter) {
    Session s;
    // The 100 ms before the first press is lost, as no row precedes it. The later gaps, 130 - 100,
    // 400 - 130 and 1400 - 400, give 30, 270 and 1000 on the rows before them.
    s.Run({Down(KEY_A, 100), Down(KEY_B, 130), Up(KEY_A, 400), Up(KEY_B, 1400)}, 0);
    EXPECT_EQ(
        Describe(s.rows),
        Describe(Rows(
            {{30, kKeyARecord, kActionPress}, {270, kKeyBRecord, kActionPress}, {1000, kKeyARecord, kActionRelease}, {0, kKeyBRecord, kActionRelease}})));
}

TEST(MacroRecorder, WithTheOptionOffEveryPauseIs50) {
    Session s;
    s.option = false;
    s.Run({Down(KEY_A, 1000), Up(KEY_A, 1800), Down(KEY_B, 5000)}, 0);
    EXPECT_EQ(Describe(s.rows),
              Describe(Rows({{50, kKeyARecord, kActionPress}, {50, kKeyARecord, kActionRelease}, {0, kKeyBRecord, kActionPress}})));
}

TEST(MacroRecorder, LongPausesAreHeldToWhatAStepCanCarry) {
    // 45 s would wrap in the keyboard's 12-bit step field (and play as 4.04 s); it is held to 40 s.
    Session s;
    // The gaps are 45000, exactly 40000, and 2^32 ms. The last would become 0 if the difference
    // were cut to 32 bits, so its 40000 shows that the limit is applied to the full 64-bit value.
    s.Run({Down(KEY_A, 0), Up(KEY_A, 45000), Down(KEY_B, 85000), Up(KEY_B, 0x100000000ull + 85000)}, 0);
    EXPECT_EQ(Describe(s.rows), Describe(Rows({{40000, kKeyARecord, kActionPress},
                                               {40000, kKeyARecord, kActionRelease},
                                               {40000, kKeyBRecord, kActionPress},
                                               {0, kKeyBRecord, kActionRelease}})));
    for (const MacroStep& row : s.rows) {
        const auto bytes = EncodeMacroStep(row);
        // The low 12 bits hold the delay in units of 10 ms: 40000 gives 4000, which fits below
        // 4096.
        EXPECT_EQ((bytes[0] | bytes[1] << 8) & 0xFFF, row.delay / 10) << Describe({row});
    }
    EXPECT_EQ(RecordedDelay(40000, true), 40000u);
    EXPECT_EQ(RecordedDelay(40001, true), 40000u);
    EXPECT_EQ(RecordedDelay(45000, false), kUnmeasuredDelay);
}

TEST(MacroRecorder, HoldingAKeyRecordsItOnce) {
    // Flagged repeats, repeats delivered as release and press pairs, and a second press without a flag.
    Session s;
    // The pause is 600 - 0: neither the repeats nor the unflagged press at 560 restart the
    // measuring.
    s.Run({Down(KEY_A, 0), Repeat(KEY_A, 500), Repeat(KEY_A, 530, true), Repeat(KEY_A, 530), Down(KEY_A, 560),
           Up(KEY_A, 600)});
    EXPECT_EQ(Describe(s.rows), Describe(Rows({{600, kKeyARecord, kActionPress}, {0, kKeyARecord, kActionRelease}})));
    EXPECT_EQ(s.consumed, std::vector<bool>(6, true)) << "repeats are swallowed, not passed on";
}

TEST(MacroRecorder, PrintScreenRecordsOncePerPress) {
    // Its press arrives: recorded as it came.
    Session withPress;
    withPress.Run({Down(KEY_SYSRQ, 100), Up(KEY_SYSRQ, 180)});
    EXPECT_EQ(Describe(withPress.rows), Describe(Rows({{80, kPrint, kActionPress}, {0, kPrint, kActionRelease}})));

    // The desktop took the press: a press step goes before the release, which follows it after 2 ms.
    Session releaseOnly;
    // One release event gives two steps here: the press carries the 200 ms since A and the release
    // carries 2. The next pause is 400 - 300 = 100, counted from the event's own time and not from
    // the added 2 ms.
    releaseOnly.Run({Down(KEY_A, 100), Up(KEY_SYSRQ, 300), Down(KEY_B, 400)});
    EXPECT_EQ(Describe(releaseOnly.rows), Describe(Rows({{200, kKeyARecord, kActionPress},
                                                         {2, kPrint, kActionPress},
                                                         {100, kPrint, kActionRelease},
                                                         {0, kKeyBRecord, kActionPress}})));
}

TEST(MacroRecorder, WindowsAndApplicationKeysAreRecorded) {
    Session s;
    s.Run({Down(KEY_LEFTMETA, 10), Repeat(KEY_LEFTMETA, 20), Up(KEY_LEFTMETA, 30), Down(KEY_COMPOSE, 40),
           Up(KEY_COMPOSE, 50)});
    EXPECT_EQ(Describe(s.rows), Describe(Rows({{20, 0x15B, kActionPress},
                                               {10, 0x15B, kActionRelease},
                                               {10, 0x15D, kActionPress},
                                               {0, 0x15D, kActionRelease}})));
}

TEST(MacroRecorder, MediaKeysGoOnToTheSystem) {
    Session s;
    s.Run({Down(KEY_VOLUMEUP, 10), Up(KEY_VOLUMEUP, 20), Down(KEY_MUTE, 30)});
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.consumed, std::vector<bool>(3, false));
}

// The same recorder is asked before Start and again after Stop, so recording must not linger once
// it has been stopped.
TEST(MacroRecorder, NothingIsTakenWhileNotRecording) {
    MacroRecorder recorder;
    const RecorderOutcome before = recorder.HandleKeyMessage(Message(Down(KEY_A, 10)));
    recorder.Start(0);
    recorder.Stop();
    const RecorderOutcome after = recorder.HandleKeyMessage(Message(Up(KEY_A, 20)));
    for (const RecorderOutcome& outcome : {before, after}) {
        EXPECT_FALSE(outcome.consumed);
        EXPECT_TRUE(outcome.steps.empty());
    }
}

TEST(MacroRecorder, AnEventStampedBeforeTheLastCountsAsNoPause) {
    Session s;
    // Both stamps lie before the start time, and the release lies before the press. An unsigned
    // 400 - 500 would wrap to a huge gap and be held to 40000, so the 0 on the first row shows
    // that backward steps are caught.
    s.Run({Down(KEY_A, 500), Up(KEY_A, 400)}, 1000);
    EXPECT_EQ(Describe(s.rows), Describe(Rows({{0, kKeyARecord, kActionPress}, {0, kKeyARecord, kActionRelease}})));
}

TEST(RecordedStepInsertion, TheRowBeforeTakesTheDelayAndTheNewRowItsOldOne) {
    struct Case {
        const char* name;
        int selected;
        int expectedRow;
        std::vector<uint32_t> delays;  // after inserting a step with delay 77 into rows with delays 10, 20, 30
    };
    const Case cases[] = {
        {"after the selected first row", 0, 1, {77, 10, 20, 30}},
        {"after the selected middle row", 1, 2, {10, 77, 20, 30}},
        {"no selection: at the end", -1, 3, {10, 20, 77, 30}},
        {"selection beyond the list: at the end", 9, 3, {10, 20, 77, 30}},
    };
    for (const Case& c : cases) {
        std::vector<MacroStep> rows{{10, kKeyARecord, kActionPress}, {20, kKeyARecord, kActionRelease}, {30, kKeyBRecord, kActionPress}};
        // With row 1 selected, that row takes 77 and its old 20 moves to the new row 2, giving 10,
        // 77, 20, 30. The pause before the following row therefore stays 20.
        EXPECT_EQ(InsertRecordedStep(rows, c.selected, {77, kKeyBRecord, kActionRelease}), c.expectedRow) << c.name;
        std::vector<uint32_t> delays;
        for (const MacroStep& row : rows) delays.push_back(row.delay);
        EXPECT_EQ(delays, c.delays) << c.name;
        EXPECT_EQ(rows[static_cast<std::size_t>(c.expectedRow)].keyCode, kKeyBRecord) << c.name;
        EXPECT_EQ(rows[static_cast<std::size_t>(c.expectedRow)].action, kActionRelease) << c.name;
    }

    std::vector<MacroStep> empty;
    EXPECT_EQ(InsertRecordedStep(empty, -1, {500, kKeyARecord, kActionPress}), 0);
    EXPECT_EQ(empty[0].delay, 0u) << "the first row has no row before it to take the delay";
}

TEST(RecordedStepInsertion, AFullListDropsTheStep) {
    std::vector<MacroStep> rows(kMaxMacroSteps, MacroStep{10, kKeyARecord, kActionPress});
    EXPECT_EQ(InsertRecordedStep(rows, 5, {99, kKeyBRecord, kActionPress}), -1);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kMaxMacroSteps));
    // Row 5 would be the one to take the 99. It keeps its 10, so a refused step must leave no
    // delay behind.
    EXPECT_EQ(rows[5].delay, 10u);
}

}  // namespace
}  // namespace tessel
