/*
 * Asks GNOME Shell over D-Bus for the state of both extension editions, keeps the answers in
 * states_ and turns them into a single status. The constructor subscribes to state changes and
 * then calls Refresh for the starting values; from there OnStateChanged updates one entry at a
 * time. Index 0 is the modern edition and 1 the legacy one, and UuidOf, states_ and GnomeStatusOf
 * must agree on that order.
 */
#include "watchers/gnome_extension_watcher.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace tessel {

namespace {

constexpr const char* kShellService = "org.gnome.Shell";
constexpr const char* kShellPath = "/org/gnome/Shell";
constexpr const char* kExtensionsInterface = "org.gnome.Shell.Extensions";
constexpr int kGnomeShellCallTimeoutMs = 3000;

// GNOME Shell's extension states (ExtensionState in its extensionUtils): 1 enabled (active), 2 disabled
// (inactive), 3 error, 4 out of date, 5 downloading, 6 initialized, 7 disabling, 8 enabling, 99 uninstalled.
constexpr int kStateEnabled = 1;
constexpr int kStateError = 3;
constexpr int kStateOutOfDate = 4;
constexpr int kStateUninstalled = 99;

const char* UuidOf(std::size_t edition) { return edition == 0 ? kGnomeExtensionUuid : kGnomeLegacyExtensionUuid; }

}  // namespace

ExtensionState ExtensionStateOf(const QVariantMap& info) {
    if (info.isEmpty() || !info.contains(QStringLiteral("state"))) return ExtensionState::Missing;
    bool number = false;
    // GNOME Shell sends numbers as D-Bus doubles, so the state is read as a double and then cut to
    // int. A value that is not a number leaves number false and counts as Missing.
    const int state = static_cast<int>(info.value(QStringLiteral("state")).toDouble(&number));
    if (!number || state == kStateUninstalled) return ExtensionState::Missing;
    if (state == kStateEnabled) return ExtensionState::Enabled;
    if (state == kStateError || state == kStateOutOfDate) return ExtensionState::Failed;
    // What is left, such as 2 (inactive) or the passing states 6 to 8, counts as Disabled.
    return ExtensionState::Disabled;
}

WatcherStatus GnomeStatusOf(ExtensionState modern, ExtensionState legacy) {
    WatcherStatus status;
    status.name = "gnome";
    const std::array<ExtensionState, 2> states{modern, legacy};
    // The wanted state is the outer loop, so rank beats edition: modern Disabled with legacy
    // Enabled gives no problem and the legacy uuid. Within one rank the modern edition wins.
    for (const ExtensionState wanted : {ExtensionState::Enabled, ExtensionState::Disabled, ExtensionState::Failed}) {
        for (std::size_t edition = 0; edition < states.size(); ++edition) {
            if (states[edition] != wanted) continue;
            status.problem = wanted == ExtensionState::Enabled    ? WatcherProblem::None
                             : wanted == ExtensionState::Disabled ? WatcherProblem::ExtensionDisabled
                                                                  : WatcherProblem::ExtensionFailed;
            status.detail = UuidOf(edition);
            return status;
        }
    }
    status.problem = WatcherProblem::ExtensionMissing;
    status.detail = kGnomeExtensionUuid;
    return status;
}

GnomeExtensionWatcher::GnomeExtensionWatcher(QDBusConnection bus, std::string ownAppId)
    : ReportedWindowWatcher(std::move(ownAppId)), bus_(std::move(bus)) {
    // Subscribing before Refresh keeps a change that happens between the two from being missed.
    // The SLOT text must match the parameter types of OnStateChanged, since it is looked up at run
    // time.
    bus_.connect(QString::fromLatin1(kShellService), QString::fromLatin1(kShellPath),
                 QString::fromLatin1(kExtensionsInterface), QStringLiteral("ExtensionStateChanged"), this,
                 SLOT(OnStateChanged(QString, QVariantMap)));
    Refresh();
}

void GnomeExtensionWatcher::Refresh() {
    for (std::size_t edition = 0; edition < states_.size(); ++edition) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kShellService),
                                                           QString::fromLatin1(kShellPath),
                                                           QString::fromLatin1(kExtensionsInterface),
                                                           QStringLiteral("GetExtensionInfo"));
        call << QString::fromLatin1(UuidOf(edition));
        const QDBusReply<QVariantMap> reply = bus_.call(call, QDBus::Block, kGnomeShellCallTimeoutMs);
        // An error or a timeout leaves the edition Missing, the same as an empty answer.
        states_[edition] = reply.isValid() ? ExtensionStateOf(reply.value()) : ExtensionState::Missing;
    }
}

void GnomeExtensionWatcher::OnStateChanged(const QString& uuid, const QVariantMap& state) {
    for (std::size_t edition = 0; edition < states_.size(); ++edition) {
        if (uuid != QString::fromLatin1(UuidOf(edition))) continue;
        const ExtensionState now = ExtensionStateOf(state);
        if (now == states_[edition]) return;
        // Stored before anyone is told, so a listener that calls Status() sees the new state.
        states_[edition] = now;
        emit StatusChanged();
        if (statusListener_) statusListener_();
    }
}

}  // namespace tessel
