/*
 * Hands focus reports to a rules switcher and carries the switcher's decisions back to the
 * keyboard model. OnFocus passes a window to switcher_, which may answer with a deadline; Arm
 * turns that into a timer shot, and OnDeadline asks again when it fires, arming once more if
 * another deadline comes back. The switcher in turn calls Present, ActiveProfile, Held and Switch,
 * which read or change model_. A keyboard that arrives or a hold that ends reaches the switcher
 * through OnModelChanged and OnHoldMayHaveEnded.
 */
#include "ui/main/profile_following.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace tessel {

ProfileFollowing::ProfileFollowing(KeyboardModel& model, SettingsStore& store, std::function<bool()> windowHolds,
                                   QObject* parent)
    : QObject(parent), model_(model), store_(store), windowHolds_(std::move(windowHolds)), switcher_(*this) {
    settleTimer_.setSingleShot(true);
    settleTimer_.setTimerType(Qt::PreciseTimer);
    connect(&settleTimer_, &QTimer::timeout, this, &ProfileFollowing::OnDeadline);
    connect(&model_, &KeyboardModel::PropertiesChanged, this, &ProfileFollowing::OnModelChanged);
    ReloadRules();
}

ProfileFollowing::~ProfileFollowing() { Watch(nullptr); }

void ProfileFollowing::Watch(WindowWatcher* watcher) {
    if (watcher_ != nullptr) watcher_->SetListener(nullptr);
    watcher_ = watcher;
    // The listener captures this, so the destructor has to detach it; a watcher reporting
    // afterwards would call into a destroyed object.
    if (watcher_ != nullptr) watcher_->SetListener([this](const WindowIdentity& window) { OnFocus(window); });
}

const std::vector<RulesMessage>& ProfileFollowing::ReloadRules() {
    LoadedRules loaded = LoadRules(store_);
    switcher_.SetRules(std::move(loaded.rules));
    messages_ = std::move(loaded.messages);
    return messages_;
}

void ProfileFollowing::SetPaused(bool paused) { switcher_.SetPaused(paused); }

void ProfileFollowing::OnHoldMayHaveEnded() {
    if (!Held()) switcher_.OnHoldEnded();
}

void ProfileFollowing::OnFocus(const WindowIdentity& window) {
    if (window.ownWindow) return;
    Arm(switcher_.OnFocus(window, ProfileSwitcher::Clock::now()));
    emit FocusChanged();
}

void ProfileFollowing::Arm(std::optional<ProfileSwitcher::Clock::time_point> deadline) {
    if (!deadline) return;
    // Rounded up so that the timer is not set short of the deadline: 20.3 ms left becomes 21 ms. A
    // deadline already past gives 0, and start() on a running timer replaces the earlier shot.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - ProfileSwitcher::Clock::now());
    settleTimer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
}

void ProfileFollowing::OnDeadline() { Arm(switcher_.Settle(ProfileSwitcher::Clock::now())); }

void ProfileFollowing::OnModelChanged(const QStringList& names) {
    if (names.contains(QStringLiteral("Present")) && model_.State().present)
        switcher_.OnKeyboardArrived();
    else if (names.contains(QStringLiteral("Busy")) && !model_.State().busy)
        OnHoldMayHaveEnded();
}

bool ProfileFollowing::Present() const { return model_.State().present; }

int ProfileFollowing::ActiveProfile() const { return model_.State().activeProfile; }

bool ProfileFollowing::Held() const { return model_.State().busy || (windowHolds_ && windowHolds_()); }

// The switch is asked of the model: a refusal it gives at once is the switcher's to tell; one that comes from
// the keyboard later is told here.
bool ProfileFollowing::Switch(int profile) {
    struct Answer {
        bool returned = false;  // SelectProfile has returned: the answer comes from the keyboard
        std::optional<bool> switched;
    };
    // Shared with the callback, which may run after this call has returned, when a local variable
    // would be gone.
    auto answer = std::make_shared<Answer>();
    QPointer<ProfileFollowing> self(this);
    model_.SelectProfile(profile, [self, answer, profile](const ServiceResult& result) {
        answer->switched = result.Ok();
        if (answer->returned && !result.Ok() && self != nullptr) self->ReportRefused(profile);
    });
    answer->returned = true;
    // Without an answer yet the switch counts as made; only a refusal given inside SelectProfile
    // returns false.
    return answer->switched.value_or(true);
}

void ProfileFollowing::ReportRefused(int profile) {
    if (reportRefused_) reportRefused_(profile);
}

}  // namespace tessel
