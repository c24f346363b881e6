// The watcher for GNOME Shell: the program's Shell extension reports focus changes to the program's bus
// interface, which hands them to Report. GNOME Shell decides whether the extension runs; the watcher asks it
// (org.gnome.Shell.Extensions GetExtensionInfo) and follows its ExtensionStateChanged signal, so that the status
// says when the extension is missing, not enabled (and how to enable it) or failed.
//
// Two editions are shipped: one for GNOME Shell 45 and later (ES modules) and one for 42 to 44; a Shell runs
// the one written for it.
#pragma once

#include <QDBusConnection>
#include <QVariantMap>
#include <array>
#include <string>

#include "watchers/reported_window_watcher.h"

namespace tessel {

inline constexpr const char* kGnomeExtensionUuid = "tessel-focus@example.org";
inline constexpr const char* kGnomeLegacyExtensionUuid = "tessel-focus-legacy@example.org";

// The extension's state as GNOME Shell reports it, reduced to what the status needs.
enum class ExtensionState { Missing, Enabled, Disabled, Failed };

// The state of one edition from its GetExtensionInfo answer (an empty map: not installed).
ExtensionState ExtensionStateOf(const QVariantMap& info);

// The watcher's status from both editions' states: working when either runs; else the problem of the edition
// the Shell can run (named in detail), a disabled one before a failed one before a missing one.
WatcherStatus GnomeStatusOf(ExtensionState modern, ExtensionState legacy);

class GnomeExtensionWatcher : public ReportedWindowWatcher {
    Q_OBJECT
public:
    GnomeExtensionWatcher(QDBusConnection bus, std::string ownAppId);

    WatcherStatus Status() const override { return GnomeStatusOf(states_[0], states_[1]); }
    void SetStatusListener(std::function<void()> listener) override { statusListener_ = std::move(listener); }

    // The status changed (the user enabled or disabled the extension).
    Q_SIGNAL void StatusChanged();

private:
    void Refresh();
    Q_SLOT void OnStateChanged(const QString& uuid, const QVariantMap& state);

    QDBusConnection bus_;
    std::function<void()> statusListener_;
    std::array<ExtensionState, 2> states_{ExtensionState::Missing, ExtensionState::Missing};
};

}  // namespace tessel
