// The keyboard's profile follows the focused window: the watcher's reports go to the rules' switcher, a timer
// keeps the switcher's deadlines, and its switches go through the keyboard model as the profile buttons' do, so
// that the window marks them and the session bus announces them. The program's own windows are not passed on:
// focus moving to the program changes nothing and leaves a switch that waits for the key editor to close
// waiting for the window the user came from.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "base/settings_store.h"
#include "rules/profile_switcher.h"
#include "rules/rules_store.h"
#include "service/keyboard_model.h"
#include "watchers/window_watcher.h"

namespace tessel {

class ProfileFollowing : public QObject, private SwitchTarget {
    Q_OBJECT
public:
    // windowHolds: whether the window holds changes of the keyboard's profile now (key editor open, edits
    // pending); an Apply or restore running is read from the model. The rules are read from store at once.
    ProfileFollowing(KeyboardModel& model, SettingsStore& store, std::function<bool()> windowHolds,
                     QObject* parent = nullptr);
    ~ProfileFollowing() override;

    // Follows the watcher's reports from now on (null: none works); it must outlive this object or be detached
    // again with null.
    void Watch(WindowWatcher* watcher);
    // Reads the rules from the store again; what could not be used is given back.
    const std::vector<RulesMessage>& ReloadRules();
    const std::vector<RulesMessage>& RulesMessages() const { return messages_; }
    const ProfileRules& Rules() const { return switcher_.Rules(); }

    void SetPaused(bool paused);
    bool Paused() const { return switcher_.Paused(); }
    // Something that held a switch may have ended (the key editor closed, edits applied or dropped): a switch
    // that waited happens now when nothing holds any more.
    void OnHoldMayHaveEnded();
    // Tells the user once that the keyboard refused a switch to profile (0..2).
    void SetRefusalReporter(std::function<void(int profile)> reporter) { reportRefused_ = std::move(reporter); }

    // A window came to the front (what the watcher reports).
    void OnFocus(const WindowIdentity& window);

signals:
    // The focus moved to a window of another program (for the rules dialog's display).
    void FocusChanged();

private:
    bool Present() const override;
    int ActiveProfile() const override;
    bool Held() const override;
    bool Switch(int profile) override;
    void ReportRefused(int profile) override;

    void Arm(std::optional<ProfileSwitcher::Clock::time_point> deadline);
    void OnDeadline();
    void OnModelChanged(const QStringList& names);

    KeyboardModel& model_;
    SettingsStore& store_;
    std::function<bool()> windowHolds_;
    std::function<void(int)> reportRefused_;
    ProfileSwitcher switcher_;
    std::vector<RulesMessage> messages_;
    WindowWatcher* watcher_ = nullptr;
    QTimer settleTimer_;
};

}  // namespace tessel
