// The rules' interface on a private session bus: its methods change the stored rules as tesselctl does on the
// file, each change reaches the program's callback, refusals carry the program's message, and the watcher's
// name is a property that is announced when it changes.
#include "service/rules_bus.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/memory_settings_store.h"
#include "service/keyboard_bus.h"
#include "tests/support/documented_members.h"
#include "tests/support/private_bus.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/fakes.h"
#include "tests/support/bus_replies.h"

namespace tessel {

// Keeps every PropertiesChanged of the rules' interface.
class RulesPropertiesRecorder : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;

public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&) {
        if (interface == QLatin1String(kRulesBusInterface)) changes.append(changed);
    }
};

namespace {

using namespace std::chrono_literals;

using test::WaitFor;

class RulesBusTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (test::PrivateBusAddress(&why).isEmpty()) GTEST_SKIP() << why.toStdString();
        serviceName_ = test::FreshConnectionName(QStringLiteral("rules-service"));
        clientName_ = test::FreshConnectionName(QStringLiteral("rules-client"));
        QDBusConnection service = test::ConnectPrivateBus(serviceName_);
        served_ = std::make_unique<QObject>();
        ASSERT_TRUE(service.registerObject(QString::fromLatin1(kBusPath), served_.get(), QDBusConnection::ExportAdaptors));
        ASSERT_TRUE(service.registerService(QString::fromLatin1(kBusName)));
        // Made after the object is served, as the program may do.
        bus_ = new RulesBus(*served_, store_, texts_, service);
        bus_->SetRulesChanged([this] { ++reloads_; });
        client_ = std::make_unique<QDBusConnection>(test::ConnectPrivateBus(clientName_));
        ASSERT_TRUE(test::ConnectPropertiesChanged(*client_, QString::fromLatin1(kBusName),
                                                   QString::fromLatin1(kBusPath), &recorder_));
    }
    void TearDown() override {
        client_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
        QDBusConnection::disconnectFromBus(serviceName_);
        served_.reset();
    }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                           interface, method);
        call.setArguments(arguments);
        QDBusPendingCall pending = client_->asyncCall(call, 10000);
        EXPECT_TRUE(WaitFor([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }
    QDBusMessage Method(const QString& method, const QVariantList& arguments = {}) {
        return Call(QString::fromLatin1(kRulesBusInterface), method, arguments);
    }
    LoadedRules Listed() {
        const QDBusMessage reply = Method(QStringLiteral("ListRules"));
        const std::optional<LoadedRules> listed = ParseRulesJson(reply.arguments().value(0).toString().toStdString());
        EXPECT_TRUE(listed.has_value()) << reply.errorMessage().toStdString();
        return listed.value_or(LoadedRules{});
    }

    MemorySettingsStore store_;
    test::TableTexts texts_{{{"RULES_NO_SUCH_RULE", "There is no rule %d."},
                             {"RULES_BAD_PROFILE", "bad profile"},
                             {"RULES_NO_APP", "no app"},
                             {"RULES_BAD_FALLBACK", "bad fallback"},
                             {"RULES_NOT_SAVED", "not saved"}}};
    std::unique_ptr<QObject> served_;
    RulesBus* bus_ = nullptr;
    int reloads_ = 0;
    std::unique_ptr<QDBusConnection> client_;
    RulesPropertiesRecorder recorder_;
    QString serviceName_, clientName_;
};

using test::ExpectDone;
using test::ExpectError;

QVariantMap Rule(const QString& app, int profile) {
    return {{QStringLiteral("app"), app}, {QStringLiteral("profile"), profile}};
}

TEST_F(RulesBusTest, MethodsChangeTheStoredRulesAndTellTheProgram) {
    QVariantMap full = Rule(QStringLiteral("Firefox"), 2);
    full.insert(QStringLiteral("exe"), QStringLiteral("firefox-esr"));
    full.insert(QStringLiteral("title"), QStringLiteral("YouTube"));
    ExpectDone(Method(QStringLiteral("AddRule"), {full}));
    ExpectDone(Method(QStringLiteral("AddRule"), {Rule(QStringLiteral("kitty"), 3)}));
    ExpectDone(Method(QStringLiteral("SetFallback"), {QStringLiteral("1")}));
    EXPECT_EQ(reloads_, 3);

    ProfileRules expected;
    expected.rules = {{"Firefox", "firefox-esr", "YouTube", 1}, {"kitty", "", "", 2}};
    expected.fallback = 0;
    EXPECT_EQ(LoadRules(store_).rules, expected);
    EXPECT_EQ(Listed().rules, expected);

    ExpectDone(Method(QStringLiteral("RemoveRule"), {1}));
    ExpectDone(Method(QStringLiteral("SetFallback"), {QStringLiteral("stay")}));
    expected.rules.erase(expected.rules.begin());
    expected.fallback.reset();
    EXPECT_EQ(Listed().rules, expected);
    EXPECT_EQ(reloads_, 5);
}

TEST_F(RulesBusTest, RefusalsNameTheirErrorAndChangeNothing) {
    const char* invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    ExpectError(Method(QStringLiteral("AddRule"), {QVariantMap{{QStringLiteral("app"), QStringLiteral("a")}}}), invalid,
                "Unknown key, wrong type or no profile: profile");
    QVariantMap unknown = Rule(QStringLiteral("a"), 1);
    unknown.insert(QStringLiteral("class"), QStringLiteral("a"));
    ExpectError(Method(QStringLiteral("AddRule"), {unknown}), invalid, "Unknown key, wrong type or no profile: class");
    ExpectError(Method(QStringLiteral("AddRule"), {QVariantMap{{QStringLiteral("app"), 5}, {QStringLiteral("profile"), 1}}}),
                invalid, "Unknown key, wrong type or no profile: app");
    ExpectError(Method(QStringLiteral("AddRule"), {Rule(QStringLiteral("a"), 4)}), invalid, "bad profile");
    ExpectError(Method(QStringLiteral("AddRule"), {Rule(QString(), 1)}), invalid, "no app");
    ExpectError(Method(QStringLiteral("RemoveRule"), {5}), invalid, "There is no rule 5.");
    ExpectError(Method(QStringLiteral("SetFallback"), {QStringLiteral("0")}), invalid, "bad fallback");
    EXPECT_EQ(reloads_, 0);
    EXPECT_EQ(store_.WriteCount(), 0);

    store_.SetAvailable(false);
    ExpectError(Method(QStringLiteral("AddRule"), {Rule(QStringLiteral("a"), 1)}), "org.tessel.Tessel1.Error.NotSaved",
                "not saved");
}

TEST_F(RulesBusTest, TheActiveWatcherIsAPropertyAnnouncedWhenItChangesAndEveryMemberIsDocumented) {
    bus_->SetActiveWatcher("", "No watcher works here.");
    bus_->SetActiveWatcher("x11", "");
    bus_->SetActiveWatcher("x11", "");  // unchanged: not announced again
    ASSERT_TRUE(WaitFor([&] { return recorder_.changes.size() >= 2; }, 5s));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder_.changes.size(), 2);
    EXPECT_EQ(recorder_.changes[0].value(QStringLiteral("WatcherNote")), QVariant(QStringLiteral("No watcher works here.")));
    EXPECT_EQ(recorder_.changes[1].value(QStringLiteral("ActiveWatcher")), QVariant(QStringLiteral("x11")));
    const QDBusMessage got = Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                  {QString::fromLatin1(kRulesBusInterface), QStringLiteral("ActiveWatcher")});
    EXPECT_EQ(got.arguments().value(0).value<QDBusVariant>().variant(), QVariant(QStringLiteral("x11")));

    const QString live = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
                             .arguments()
                             .value(0)
                             .toString();
    const int members =
        test::ExpectDocumentedMembers(live, std::string(TESSEL_SOURCE_DIR) + "/docs/dbus/org.tessel.Tessel1.Rules.xml");
    EXPECT_EQ(members, 6);
}

}  // namespace
}  // namespace tessel

#include "rules_bus_test.moc"
