/*
 * Lets clients on the bus edit the stored rules and learn which window watcher works. An edit slot
 * marks its call for a later reply, runs the edit on the settings store and hands the result to
 * Answer, which sends an empty reply or a named error with a readable message. ListRules returns
 * its text directly instead. No copy of the rules is kept here, only the last announced watcher
 * name and note.
 */
#include "service/rules_bus.h"

#include <QDBusConnectionInterface>

#include "config/text_format.h"
#include "service/keyboard_bus.h"

namespace tessel {

namespace {

constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kNotSaved = "org.tessel.Tessel1.Error.NotSaved";

// The rule in a map of AddRule; nullopt (with the offending key in badKey) for an unknown key or a value of the
// wrong type. Its fields are checked by the edit itself.
std::optional<ProfileRule> RuleOf(const QVariantMap& map, QString& badKey) {
    ProfileRule rule;
    bool hasProfile = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant& value = it.value();
        // The type must match exactly: an integer under "app" matches no branch and is reported as
        // the offending key, not converted to text.
        const bool isText = value.typeId() == QMetaType::QString;
        if (it.key() == QLatin1String("app") && isText) {
            rule.app = value.toString().toStdString();
        } else if (it.key() == QLatin1String("exe") && isText) {
            rule.executable = value.toString().toStdString();
        } else if (it.key() == QLatin1String("title") && isText) {
            rule.titleContains = value.toString().toStdString();
        } else if (it.key() == QLatin1String("profile") && value.typeId() == QMetaType::Int) {
            // 1..3 as users number profiles; anything else becomes a rule with a bad profile.
            const int profile = value.toInt();
            // Profiles count from 0 inside the program: 3 becomes 2, while 0 and 4 both become -1.
            // The map still counts as read then, so the edit judges the number, not this function.
            rule.profile = (profile >= 1 && profile <= kRuleProfileCount) ? profile - 1 : -1;
            hasProfile = true;
        } else {
            // A QVariantMap iterates in key order, so of several bad entries the alphabetically
            // first is named.
            badKey = it.key();
            return std::nullopt;
        }
    }
    // An empty map ends here too. A missing "app" does not: it stays empty in the rule for the
    // edit to check.
    if (!hasProfile) {
        badKey = QStringLiteral("profile");
        return std::nullopt;
    }
    return rule;
}

}  // namespace

RulesBus::RulesBus(QObject& served, SettingsStore& store, const TextSource& texts, QDBusConnection connection)
    : QDBusAbstractAdaptor(&served), store_(store), texts_(texts), connection_(std::move(connection)) {}

void RulesBus::SetActiveWatcher(const std::string& name, const std::string& note) {
    const QString newName = QString::fromStdString(name);
    const QString newNote = QString::fromStdString(note);
    // Both texts start empty, so announcing "no watcher, no note" first sends no signal.
    if (newName == activeWatcher_ && newNote == watcherNote_) return;
    activeWatcher_ = newName;
    watcherNote_ = newNote;
    QVariantMap changed;
    changed.insert(QStringLiteral("ActiveWatcher"), activeWatcher_);
    changed.insert(QStringLiteral("WatcherNote"), watcherNote_);
    // Qt does not send PropertiesChanged for an adaptor's properties by itself, so the signal is
    // built by hand.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kBusPath),
                                                     QString::fromLatin1(kPropertiesBusInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // The last list names properties whose value must be fetched again; it is empty because the
    // new values travel in the signal.
    signal << QString::fromLatin1(kRulesBusInterface) << changed << QStringList();
    connection_.send(signal);
}

QString RulesBus::ListRules() { return QString::fromStdString(RulesJson(LoadRules(store_))); }

void RulesBus::AddRule(const QVariantMap& rule, const QDBusMessage& message) {
    // Without this, Qt would send its own empty reply when the slot returns, besides the one sent
    // here or in Answer.
    message.setDelayedReply(true);
    QString badKey;
    const std::optional<ProfileRule> read = RuleOf(rule, badKey);
    if (!read) {
        connection_.send(message.createErrorReply(QString::fromLatin1(kInvalidArgs),
                                                  QStringLiteral("Unknown key, wrong type or no profile: ") + badKey));
        return;
    }
    Answer(message, AddStoredRule(store_, *read));
}

void RulesBus::RemoveRule(int number, const QDBusMessage& message) {
    message.setDelayedReply(true);
    // The number goes along a second time so that a refusal can name the rule; the other edits
    // leave it 0.
    Answer(message, RemoveStoredRule(store_, number), number);
}

void RulesBus::SetFallback(const QString& fallback, const QDBusMessage& message) {
    message.setDelayedReply(true);
    Answer(message, SetStoredFallback(store_, fallback.toStdString()));
}

void RulesBus::Answer(const QDBusMessage& message, const RuleEditResult& result, int number) {
    // A save that failed part-way may still have changed the stored rules: the program reads them again then too.
    if ((result.Ok() || result.error == RuleEditError::NotSaved) && rulesChanged_) rulesChanged_();
    // The callback has already run here, so a client that gets the reply knows the program was
    // told of the change.
    if (result.Ok()) {
        connection_.send(message.createReply());
        return;
    }
    const RuleText text = RuleEditText(result, number);
    std::string said = texts_.Text(text.key);
    if (text.number) said = FormatWithInteger(said, *text.number);
    // A separate name lets clients tell a failed save from arguments they must correct.
    const char* error = result.error == RuleEditError::NotSaved ? kNotSaved : kInvalidArgs;
    connection_.send(message.createErrorReply(QString::fromLatin1(error), QString::fromStdString(said)));
}

}  // namespace tessel
