// The per-application rules on the session bus: the interface org.tessel.Tessel1.Rules of the same object as the
// keyboard (/org/tessel/Tessel1), beside org.tessel.Tessel1.Keyboard. Its methods change the rules in the
// program's settings store, as tesselctl does on the file when the program does not run, and tell the program
// through a callback so that the switcher reloads them at once. ActiveWatcher says which focused-window watcher
// works. Further members for watchers that report windows over the bus belong here too.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <functional>
#include <string>

#include "base/bus_names.h"
#include "base/settings_store.h"
#include "base/text_source.h"
#include "rules/rule_edits.h"

namespace tessel {

class RulesBus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessel.Tessel1.Rules")
    Q_PROPERTY(QString ActiveWatcher READ ActiveWatcher)
    Q_PROPERTY(QString WatcherNote READ WatcherNote)

public:
    // Made as a child of served, the object KeyboardBus::Offer registers at kBusPath (the keyboard model);
    // whether made before or after Offer, its members are served with that object. store and texts (the user's
    // language, for the messages of refusals) must outlive it.
    RulesBus(QObject& served, SettingsStore& store, const TextSource& texts, QDBusConnection connection);

    // Called after each change of the stored rules made through the bus.
    void SetRulesChanged(std::function<void()> callback) { rulesChanged_ = std::move(callback); }
    // The active watcher's name ("x11", ...; empty when none works) and, when none works, why or what the user
    // must do, in the program's words. Announced as PropertiesChanged.
    void SetActiveWatcher(const std::string& name, const std::string& note);

    QString ActiveWatcher() const { return activeWatcher_; }
    QString WatcherNote() const { return watcherNote_; }

public slots:
    // The rules as JSON (RulesJson), with the entries of the settings file that were skipped.
    QString ListRules();
    // Appends a rule: "app" (s, required), "exe" (s), "title" (s), "profile" (i, 1..3); other keys are refused.
    void AddRule(const QVariantMap& rule, const QDBusMessage& message);
    // Removes rule number (1-based, as listed).
    void RemoveRule(int number, const QDBusMessage& message);
    // "stay" or "1".."3".
    void SetFallback(const QString& fallback, const QDBusMessage& message);

private:
    void Answer(const QDBusMessage& message, const RuleEditResult& result, int number = 0);

    SettingsStore& store_;
    const TextSource& texts_;
    QDBusConnection connection_;
    std::function<void()> rulesChanged_;
    QString activeWatcher_;
    QString watcherNote_;
};

}  // namespace tessel
