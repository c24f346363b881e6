/*
 * Turns focus changes, ended holds and keyboard arrivals into at most one switch each. OnFocus
 * only records the window and a deadline; Settle, OnHoldEnded and OnKeyboardArrived lead to Act,
 * which looks the rules up afresh. While deadline_ is set, the last two leave the switch to
 * Settle.
 */
#include "rules/profile_switcher.h"

#include <utility>

namespace tessel {

ProfileSwitcher::ProfileSwitcher(SwitchTarget& target) : target_(target) {}

void ProfileSwitcher::SetRules(ProfileRules rules) {
    rules_ = std::move(rules);
    refusedProfile_.reset();
}

void ProfileSwitcher::SetPaused(bool paused) {
    if (paused_ && !paused) refusedProfile_.reset();
    paused_ = paused;
    // A switch that waited is dropped here, so a hold that ends after resuming switches nothing.
    if (paused_) waitingForHold_ = false;
}

ProfileSwitcher::Clock::time_point ProfileSwitcher::OnFocus(const WindowIdentity& window, Clock::time_point now) {
    focused_ = window;
    deadline_ = now + kSettleDelay;
    return *deadline_;
}

std::optional<ProfileSwitcher::Clock::time_point> ProfileSwitcher::Settle(Clock::time_point now) {
    if (!deadline_) return std::nullopt;
    if (now < *deadline_) return deadline_;
    deadline_.reset();
    waitingForHold_ = false;
    Act();
    return std::nullopt;
}

void ProfileSwitcher::OnHoldEnded() {
    if (!waitingForHold_ || deadline_) return;  // nothing waits, or a newer focus change settles by itself
    waitingForHold_ = false;
    Act();
}

void ProfileSwitcher::OnKeyboardArrived() {
    refusedProfile_.reset();
    if (deadline_) return;  // the focus change settles by itself
    waitingForHold_ = false;
    Act();
}

void ProfileSwitcher::Act() {
    if (paused_ || !focused_) return;
    const std::optional<int> profile = ProfileFor(rules_, *focused_);
    if (!profile || !target_.Present()) return;
    if (target_.Held()) {
        waitingForHold_ = true;
        return;
    }
    if (target_.ActiveProfile() == *profile) return;
    if (target_.Switch(*profile)) {
        refusedProfile_.reset();
        return;
    }
    // Only the last refusal is remembered: with 1, 1, 2, 1 refused in turn, the second is silent
    // and the other three are reported.
    if (refusedProfile_ != profile) target_.ReportRefused(*profile);
    refusedProfile_ = profile;
}

}  // namespace tessel
