// When the keyboard's profile follows the focused window. Qt-free: the time is passed in, and the program is
// reached through SwitchTarget, so that the policy is tested with a fake keyboard and a fake clock.
//
// The policy:
// - Focus changes closer than kSettleDelay count once: OnFocus only records the window and gives the time at
//   which Settle must be called; each new change moves that time on, so only the window that keeps the focus
//   for kSettleDelay is acted on.
// - Settle looks up the window's profile (first matching rule, else the fallback; nothing for "stay" or for a
//   window of this program itself) and switches to it unless that profile is already active (no write then) or
//   no keyboard is present (nothing happens; when a keyboard arrives, the focused window's profile is taken).
// - While the program holds (Apply or restore running, key editor open, edits pending) the switch waits; when
//   the hold ends the focused window is looked up again, so the switch happens if its rule still matches.
// - A switch the keyboard refuses is reported once: further refusals of the same profile stay silent until a
//   switch succeeds, a keyboard arrives, the rules change or switching is resumed after a pause.
// - Paused: focus changes are still recorded but nothing is switched; resuming switches nothing by itself (the
//   next focus change does).
#pragma once

#include <chrono>
#include <optional>

#include "rules/profile_rules.h"
#include "rules/window_identity.h"

namespace tessel {

// The program as the switcher sees it. Called on the thread that calls the switcher.
class SwitchTarget {
public:
    virtual ~SwitchTarget() = default;
    // A keyboard is present.
    virtual bool Present() const = 0;
    // The keyboard's active profile 0..2, or -1 when unknown.
    virtual int ActiveProfile() const = 0;
    // A switch must wait: Apply or restore running, key editor open, or edits pending.
    virtual bool Held() const = 0;
    // Makes profile (0..2) the active one through the same path as the profile buttons; false when the keyboard
    // refused it.
    virtual bool Switch(int profile) = 0;
    // Tells the user that switching to profile (0..2) was refused.
    virtual void ReportRefused(int profile) = 0;
};

class ProfileSwitcher {
public:
    using Clock = std::chrono::steady_clock;
    // Focus changes closer than this count once.
    static constexpr std::chrono::milliseconds kSettleDelay{300};

    explicit ProfileSwitcher(SwitchTarget& target);

    // The rules used from the next settled focus change on (nothing is switched now).
    void SetRules(ProfileRules rules);
    const ProfileRules& Rules() const { return rules_; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // The focused window changed at now. The time at which Settle must be called (replacing any earlier one).
    Clock::time_point OnFocus(const WindowIdentity& window, Clock::time_point now);
    // Acts on the focused window once it has kept the focus for kSettleDelay. When called too early, nothing
    // happens and the time to call again is given; nullopt otherwise.
    std::optional<Clock::time_point> Settle(Clock::time_point now);
    // The hold has ended: a switch that waited for it happens now if the focused window still asks for it.
    void OnHoldEnded();
    // A keyboard arrived: the focused window's profile is taken (unless paused, held or unsettled).
    void OnKeyboardArrived();

    // The focused window last reported; nullopt before the first.
    const std::optional<WindowIdentity>& FocusedWindow() const { return focused_; }

private:
    void Act();

    SwitchTarget& target_;
    ProfileRules rules_;
    bool paused_ = false;
    std::optional<WindowIdentity> focused_;
    std::optional<Clock::time_point> deadline_;  // a focus change waits to settle until then
    bool waitingForHold_ = false;                // a switch waits for the hold to end
    std::optional<int> refusedProfile_;          // the refusal already reported
};

}  // namespace tessel
