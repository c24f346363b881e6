/*
 * Drives the switcher with a fake keyboard and a clock that moves only when a test moves it, so
 * nothing here sleeps. A focus change enters through OnFocus, which answers when it is due; Settle
 * at that time turns it into at most one Switch on the target. The tests then change what stands
 * in the way (a hold, a refusal, a missing keyboard, a pause) and read the attempts back from the
 * fake's lists.
 */
#include "rules/profile_switcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel {
namespace {

using namespace std::chrono_literals;
using Clock = ProfileSwitcher::Clock;

// The program as the switcher sees it: a keyboard that records each switch and can refuse them.
class FakeTarget : public SwitchTarget {
public:
    bool Present() const override { return present; }
    int ActiveProfile() const override { return active; }
    bool Held() const override { return held; }
    bool Switch(int profile) override {
        // Recorded before the refusal, so switches counts attempts, not successes; a refused
        // attempt also leaves active as it was.
        switches.push_back(profile);
        if (refuse) return false;
        active = profile;
        return true;
    }
    void ReportRefused(int profile) override { refusals.push_back(profile); }

    bool present = true;
    int active = 0;
    bool held = false;
    bool refuse = false;
    std::vector<int> switches;
    std::vector<int> refusals;
};

const WindowIdentity kGame{"steam_app_570", "", "Dota 2", "dota2"};
const WindowIdentity kBrowser{"Firefox", "Navigator", "Inbox", "firefox-esr"};
const WindowIdentity kTerminal{"kitty", "kitty", "~", "kitty"};

class ProfileSwitcherTest : public testing::Test {
protected:
    ProfileSwitcherTest() {
        ProfileRules rules;
        // The game asks for 2 and the browser for 1; the terminal has no rule and there is no
        // fallback. The fake starts on profile 0, so either rule's first match is a real change.
        rules.rules = {{"steam_app_570", "", "", 2}, {"firefox", "", "", 1}};
        switcher_.SetRules(rules);
    }

    // Focus on window at the fake clock's time, then the settle timer fires when it is due.
    void FocusAndSettle(const WindowIdentity& window) {
        const Clock::time_point due = switcher_.OnFocus(window, now_);
        // The clock stays at the due time, so a later call in the same test starts from there and
        // time never runs backwards.
        now_ = due;
        EXPECT_EQ(switcher_.Settle(now_), std::nullopt);
    }

    FakeTarget target_;
    // Takes a reference to target_, which therefore has to be declared first.
    ProfileSwitcher switcher_{target_};
    Clock::time_point now_ = Clock::time_point{} + 1h;
};

TEST_F(ProfileSwitcherTest, ASettledFocusChangeSwitchesToTheRulesProfileUnlessItIsActive) {
    // The active profile goes 0, 2, 1 and then stays at 1 for the last two focus changes, which
    // leaves two writes.
    FocusAndSettle(kGame);
    FocusAndSettle(kBrowser);
    FocusAndSettle(kTerminal);  // no rule, no fallback: stays
    FocusAndSettle(kBrowser);   // already active: no write
    EXPECT_EQ(target_.switches, (std::vector<int>{2, 1}));

    ProfileRules withFallback = switcher_.Rules();
    withFallback.fallback = 0;
    switcher_.SetRules(withFallback);
    EXPECT_EQ(target_.switches.size(), 2u) << "new rules switch nothing by themselves";
    FocusAndSettle(kTerminal);
    EXPECT_EQ(target_.switches, (std::vector<int>{2, 1, 0}));
}

TEST_F(ProfileSwitcherTest, FocusChangesCloserThanTheSettleDelayCountOnce) {
    Clock::time_point due = switcher_.OnFocus(kGame, now_);
    EXPECT_EQ(due, now_ + ProfileSwitcher::kSettleDelay);
    // Each round comes 250 ms after the last focus change, before it is due, and OnFocus then sets
    // a new due time. The last round (i = 5) focuses kGame, so one switch to 2 is what remains.
    for (int i = 0; i < 6; ++i) {
        now_ += 250ms;
        EXPECT_EQ(switcher_.Settle(now_), due) << "a timer that fires early changes nothing";
        due = switcher_.OnFocus(i % 2 == 0 ? kBrowser : kGame, now_);
    }
    EXPECT_TRUE(target_.switches.empty());
    // The due time itself counts as settled: 1 ms earlier nothing happens, and exactly at due the
    // switch is made.
    now_ = due - 1ms;
    EXPECT_EQ(switcher_.Settle(now_), due);
    EXPECT_TRUE(target_.switches.empty());
    now_ = due;
    EXPECT_EQ(switcher_.Settle(now_), std::nullopt);
    EXPECT_EQ(target_.switches, (std::vector<int>{2})) << "the window that kept the focus, once";
    EXPECT_EQ(switcher_.Settle(now_ + 1s), std::nullopt);
    EXPECT_EQ(target_.switches.size(), 1u);
}

TEST_F(ProfileSwitcherTest, AHeldSwitchHappensWhenTheHoldEndsIfTheFocusedWindowStillAsksForIt) {
    target_.held = true;
    // Settle still returns no further time here: the focus change has settled, and the switch now
    // waits for OnHoldEnded instead of a timer.
    FocusAndSettle(kGame);
    EXPECT_TRUE(target_.switches.empty());
    target_.held = false;
    switcher_.OnHoldEnded();
    EXPECT_EQ(target_.switches, (std::vector<int>{2}));
    switcher_.OnHoldEnded();
    EXPECT_EQ(target_.switches.size(), 1u) << "a hold that ends with nothing waiting switches nothing";

    target_.held = true;
    FocusAndSettle(kBrowser);
    FocusAndSettle(kTerminal);  // the rule no longer matches what has the focus
    target_.held = false;
    switcher_.OnHoldEnded();
    EXPECT_EQ(target_.switches.size(), 1u);

    target_.held = true;
    FocusAndSettle(kBrowser);
    switcher_.OnHoldEnded();  // still held (edits pending after the editor closed): keeps waiting
    EXPECT_EQ(target_.switches.size(), 1u);
    target_.held = false;
    switcher_.OnHoldEnded();
    EXPECT_EQ(target_.switches, (std::vector<int>{2, 1}));
}

TEST_F(ProfileSwitcherTest, ARefusedSwitchIsReportedOnceUntilSomethingChanges) {
    // A refusal leaves profile 0 active, so the second focus on the game asks for 2 again; the
    // terminal in between has no rule and makes no attempt.
    target_.refuse = true;
    FocusAndSettle(kGame);
    FocusAndSettle(kTerminal);
    FocusAndSettle(kGame);
    EXPECT_EQ(target_.switches, (std::vector<int>{2, 2})) << "each focus change tries again";
    EXPECT_EQ(target_.refusals, (std::vector<int>{2}));

    FocusAndSettle(kBrowser);
    EXPECT_EQ(target_.refusals, (std::vector<int>{2, 1})) << "another profile refused is news";

    // Setting even the same rules again clears the memory of what was reported, so the next
    // refusal of 1 is reported anew.
    switcher_.SetRules(switcher_.Rules());
    FocusAndSettle(kBrowser);
    EXPECT_EQ(target_.refusals, (std::vector<int>{2, 1, 1})) << "changed rules";

    target_.refuse = false;
    FocusAndSettle(kGame);
    target_.refuse = true;
    FocusAndSettle(kBrowser);
    EXPECT_EQ(target_.refusals, (std::vector<int>{2, 1, 1, 1})) << "after a switch that succeeded";
}

TEST_F(ProfileSwitcherTest, WithoutAKeyboardNothingHappensUntilOneArrives) {
    target_.present = false;
    FocusAndSettle(kGame);
    EXPECT_TRUE(target_.switches.empty());
    target_.present = true;
    switcher_.OnKeyboardArrived();
    EXPECT_EQ(target_.switches, (std::vector<int>{2})) << "the focused window's profile is taken on arrival";

    // Settle is left out on purpose, so this change is still pending when the keyboard arrives; a
    // switch to 1 would show up as a second entry.
    switcher_.OnFocus(kBrowser, now_);
    switcher_.OnKeyboardArrived();
    EXPECT_EQ(target_.switches.size(), 1u) << "a focus change still settling is left to settle";
}

TEST_F(ProfileSwitcherTest, PausedSwitchesNothingAndResumingWaitsForTheNextFocusChange) {
    switcher_.SetPaused(true);
    FocusAndSettle(kGame);
    switcher_.OnKeyboardArrived();
    EXPECT_TRUE(target_.switches.empty());

    // Held before resuming, so the browser's switch has to wait and is still waiting when the
    // second pause comes.
    target_.held = true;
    switcher_.SetPaused(false);
    FocusAndSettle(kBrowser);
    switcher_.SetPaused(true);
    target_.held = false;
    switcher_.OnHoldEnded();
    EXPECT_TRUE(target_.switches.empty()) << "a switch waiting for the hold is dropped by the pause";

    // The browser still has the focus and its rule asks for 1 while 0 is active, yet resuming
    // alone makes no switch.
    switcher_.SetPaused(false);
    EXPECT_TRUE(target_.switches.empty());
    FocusAndSettle(kGame);
    EXPECT_EQ(target_.switches, (std::vector<int>{2}));
}

TEST_F(ProfileSwitcherTest, TheProgramsOwnWindowsChangeNoProfile) {
    ProfileRules rules = switcher_.Rules();
    // With a fallback of 0 and the game's profile 2 active, an own window that fell back would add
    // a switch to 0; without a fallback the test could not tell.
    rules.fallback = 0;
    switcher_.SetRules(rules);
    FocusAndSettle(kGame);
    WindowIdentity own{"tessel", "tessel", "Tessel", "tessel"};
    own.ownWindow = true;
    FocusAndSettle(own);
    EXPECT_EQ(target_.switches, (std::vector<int>{2}));
}

}  // namespace
}  // namespace tessel
