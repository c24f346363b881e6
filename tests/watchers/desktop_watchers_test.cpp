// The KWin and GNOME Shell watchers against stand-ins of the desktops on a private session bus, and the program's
// bus interface that their scripts call, called here by a test client as the scripts would.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QTest>
#include <QRegularExpression>
#include <memory>

#include "service/window_report_bus.h"
#include "tests/support/private_bus.h"
#include "tests/support/temp_folder.h"
#include "tests/watchers/desktop_bus_fakes.h"
#include "watchers/gnome_extension_watcher.h"
#include "watchers/kwin_script_watcher.h"

namespace tessel {
namespace {

// Gives each test three connections of its own: the desktop's, the program's and that of the
// calling script. Messages between them cross the private bus as they would between separate
// processes.
class DesktopBusTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        // Without a private bus the test is skipped and desktop_ stays null. TearDown still runs
        // then, and resetting the null pointer does nothing.
        if (test::PrivateBusAddress(&why).isEmpty()) GTEST_SKIP() << why.toStdString();
        desktopName_ = test::FreshConnectionName(QStringLiteral("desktop"));
        programName_ = test::FreshConnectionName(QStringLiteral("program"));
        clientName_ = test::FreshConnectionName(QStringLiteral("script"));
        desktop_ = std::make_unique<test::FakeDesktopBus>(desktopName_);
    }
    void TearDown() override {
        // The desktop goes first, so its thread has stopped before the other two connections are
        // closed.
        desktop_.reset();
        QDBusConnection::disconnectFromBus(programName_);
        QDBusConnection::disconnectFromBus(clientName_);
    }
    QDBusConnection Program() { return test::ConnectPrivateBus(programName_); }

    test::TempFolder folder_;
    QString desktopName_, programName_, clientName_;
    std::unique_ptr<test::FakeDesktopBus> desktop_;
};

TEST_F(DesktopBusTest, TheKWinScriptIsLoadedAndRunAtStartAndUnloadedAtTheEnd) {
    // The service has to be there before the watcher is built, because the status is checked right
    // after the constructor, with no event loop in between.
    ASSERT_TRUE(desktop_->ServeKWin());
    const std::string script = folder_.File("kwin/tessel-focus.js");
    test::WriteText(script, "// script\n");
    desktop_->scripting.PreloadScript(QStringLiteral("tessel-focus"));  // left by a run that crashed
    {
        KWinScriptWatcher watcher(Program(), script, "tessel");
        EXPECT_EQ(watcher.Status().name, "kwin");
        EXPECT_EQ(watcher.Status().problem, WatcherProblem::None);
        // The list holds the calls to both KWin objects, because FakeKWinScript::run records
        // itself through FakeKWinScripting. Comparing the whole list therefore checks the order
        // too: ask, unload the leftover, load, run.
        EXPECT_EQ(desktop_->scripting.Calls(),
                  (QStringList{QStringLiteral("isScriptLoaded tessel-focus"), QStringLiteral("unloadScript tessel-focus"),
                               QStringLiteral("loadScript %1 tessel-focus").arg(QString::fromStdString(script)),
                               QStringLiteral("run")}));
    }
    // The watcher ended with the block above, so this last entry comes from its destruction.
    EXPECT_EQ(desktop_->scripting.Calls().last(), QStringLiteral("unloadScript tessel-focus"));
}

TEST_F(DesktopBusTest, AScriptKWinRefusesOrCannotFindOrNoKWinLeavesTheWatcherNotWorking) {
    const std::string script = folder_.File("tessel-focus.js");
    test::WriteText(script, "// script\n");
    {
        // Nobody owns org.kde.KWin on the bus yet, so this watcher has to be built, and destroyed,
        // before ServeKWin.
        KWinScriptWatcher noKWin(Program(), script, "tessel");
        EXPECT_EQ(noKWin.Status().problem, WatcherProblem::ScriptNotLoaded);
        EXPECT_FALSE(noKWin.Status().Working());
    }
    ASSERT_TRUE(desktop_->ServeKWin());
    {
        // This case must come before the refused one: the list of calls is never cleared, and it
        // is still empty here only because the first watcher found no KWin to call.
        KWinScriptWatcher missingFile(Program(), folder_.File("gone.js"), "tessel");
        EXPECT_EQ(missingFile.Status().problem, WatcherProblem::ScriptNotLoaded);
        EXPECT_TRUE(desktop_->scripting.Calls().isEmpty()) << "nothing is asked of KWin without the file";
    }
    // From here loadScript answers -1, although the script file exists and its name is not loaded.
    desktop_->scripting.SetLoadRefused(true);
    KWinScriptWatcher refused(Program(), script, "tessel");
    EXPECT_EQ(refused.Status().problem, WatcherProblem::ScriptNotLoaded);
    // The list is searched for an entry that is exactly "run", so the script's path or name in
    // another entry cannot match. A refused script has no id to run.
    EXPECT_FALSE(desktop_->scripting.Calls().contains(QStringLiteral("run")));
}

TEST(GnomeExtensionStatus, NamesTheEditionTheUserMustEnableOrThatFailed) {
    using S = ExtensionState;
    // The rows expect the edition that is closest to working to decide the status: with modern
    // failed and legacy disabled, the answer is legacy and ExtensionDisabled, as enabling it would
    // help. When both are missing, the modern edition is named.
    struct Case {
        ExtensionState modern, legacy;
        WatcherProblem problem;
        const char* detail;
    } const cases[] = {
        {S::Enabled, S::Missing, WatcherProblem::None, kGnomeExtensionUuid},
        {S::Failed, S::Enabled, WatcherProblem::None, kGnomeLegacyExtensionUuid},
        {S::Failed, S::Disabled, WatcherProblem::ExtensionDisabled, kGnomeLegacyExtensionUuid},
        {S::Disabled, S::Failed, WatcherProblem::ExtensionDisabled, kGnomeExtensionUuid},
        {S::Failed, S::Missing, WatcherProblem::ExtensionFailed, kGnomeExtensionUuid},
        {S::Missing, S::Missing, WatcherProblem::ExtensionMissing, kGnomeExtensionUuid},
    };
    for (const Case& c : cases) {
        const WatcherStatus status = GnomeStatusOf(c.modern, c.legacy);
        EXPECT_EQ(status.name, "gnome");
        EXPECT_EQ(status.problem, c.problem) << c.detail;
        EXPECT_EQ(status.detail, c.detail);
    }
    // GNOME Shell's numbers: 1 enabled, 2 disabled, 6 initialized (not enabled), 3 error, 4 out of date, 99 gone.
    EXPECT_EQ(ExtensionStateOf({{QStringLiteral("state"), 1.0}}), S::Enabled);
    EXPECT_EQ(ExtensionStateOf({{QStringLiteral("state"), 2.0}}), S::Disabled);
    EXPECT_EQ(ExtensionStateOf({{QStringLiteral("state"), 6.0}}), S::Disabled);
    EXPECT_EQ(ExtensionStateOf({{QStringLiteral("state"), 4.0}}), S::Failed);
    EXPECT_EQ(ExtensionStateOf({{QStringLiteral("state"), 99.0}}), S::Missing);
    // An empty map is also what FakeShellExtensions answers for a UUID it has no state for.
    EXPECT_EQ(ExtensionStateOf({}), S::Missing);
}

TEST_F(DesktopBusTest, TheGnomeWatcherSaysHowToEnableTheExtensionAndNoticesWhenItIs) {
    ASSERT_TRUE(desktop_->ServeShell());
    desktop_->extensions.SetState(QString::fromLatin1(kGnomeLegacyExtensionUuid), 2.0);
    GnomeExtensionWatcher watcher(Program(), "tessel");
    EXPECT_EQ(watcher.Status().problem, WatcherProblem::ExtensionDisabled);
    EXPECT_EQ(watcher.Status().detail, kGnomeLegacyExtensionUuid);
    // The spy must exist before the state is announced, since it counts only what is emitted after
    // it was made.
    QSignalSpy changed(&watcher, &GnomeExtensionWatcher::StatusChanged);
    desktop_->AnnounceState(QString::fromLatin1(kGnomeLegacyExtensionUuid), 1.0);  // gnome-extensions enable
    // Waiting runs this thread's event loop, which delivers the bus signal to the watcher. Without
    // it the status would still be the one read at construction.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(watcher.Status().problem, WatcherProblem::None);
    EXPECT_TRUE(watcher.Status().Working());
}

// The program's side: the served object with the reports' interface, and a client that calls it as the scripts do.
class WindowReportBusTest : public DesktopBusTest {
protected:
    void SetUp() override {
        DesktopBusTest::SetUp();
        // GTEST_SKIP in the base class returns only from the base's SetUp, so this one has to stop
        // by itself before it uses the bus.
        if (IsSkipped()) return;
        QDBusConnection program = Program();
        // Made before served_ is registered, so that the object already carries the reports'
        // interface when it becomes reachable.
        bus_ = new WindowReportBus(served_, program);
        ASSERT_TRUE(program.registerObject(QStringLiteral("/org/tessel/Tessel1"), &served_,
                                           QDBusConnection::ExportAdaptors));
        // The connection's unique name serves as the address, so the test needs no well-known
        // service name for the program.
        address_ = program.baseService();
        client_ = std::make_unique<QDBusConnection>(test::ConnectPrivateBus(clientName_));
        // The end of a report's path: what the watcher passes on to its listener is kept here, in
        // order, for the tests to compare.
        watcher_.SetListener([this](const WindowIdentity& window) { reported_.push_back(window); });
    }
    // Calls the method as a script would and returns the reply, which may be an error. The served
    // object lives in this same thread, so a blocking call would wait for an answer that only this
    // thread's event loop can produce. Hence the asynchronous call and the wait that keeps events
    // running.
    QDBusMessage Report(const QString& appId, const QString& title) {
        QDBusMessage call = QDBusMessage::createMethodCall(address_, QStringLiteral("/org/tessel/Tessel1"),
                                                           QString::fromLatin1(kWindowsInterface),
                                                           QStringLiteral("ReportActiveWindow"));
        call << appId << title;
        QDBusPendingCall pending = client_->asyncCall(call, 5000);
        // The call itself gives up after 5000 ms, well within the 10000 ms here, so an unanswered
        // call comes back as an error reply and does not outlast the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
        return pending.reply();
    }
    static void ExpectError(const QDBusMessage& reply, const char* name) {
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName().toStdString(), name);
    }

    QObject served_;
    WindowReportBus* bus_ = nullptr;
    QString address_;
    std::unique_ptr<QDBusConnection> client_;
    // The KWin watcher without KWin: only its reports are used here.
    KWinScriptWatcher watcher_{test::ConnectPrivateBus(QStringLiteral("no-kwin")), "", "tessel"};
    std::vector<WindowIdentity> reported_;
};

TEST_F(WindowReportBusTest, ReportsReachTheWatcherOnlyWhileItsScriptIsTheActiveOne) {
    // Nothing has been accepted yet, so the report is answered with an error and does not reach
    // the listener.
    ExpectError(Report(QStringLiteral("org.kde.dolphin"), QStringLiteral("Home")),
                "org.tessel.Tessel1.Error.NotActiveWatcher");
    EXPECT_TRUE(reported_.empty());

    // From here a report goes from the bus to this function, then to the watcher and on to the
    // listener that fills reported_.
    bus_->Accept("kwin", [this](const WindowIdentity& window) { watcher_.Report(window); });
    EXPECT_EQ(Report(QStringLiteral("org.kde.dolphin"), QStringLiteral("Home — Dolphin")).type(),
              QDBusMessage::ReplyMessage);
    // The app id equals the third argument watcher_ was built with, and that is what marks the
    // window as the program's own.
    EXPECT_EQ(Report(QStringLiteral("tessel"), QStringLiteral("Tessel")).type(), QDBusMessage::ReplyMessage);
    // Two empty strings are a valid report and arrive as a default WindowIdentity.
    EXPECT_EQ(Report(QString(), QString()).type(), QDBusMessage::ReplyMessage);
    // Fatal on failure, because the lines below index the first three entries.
    ASSERT_EQ(reported_.size(), 3u);
    EXPECT_EQ(reported_[0].appClass, "org.kde.dolphin");
    EXPECT_EQ(reported_[0].title, "Home — Dolphin");
    EXPECT_TRUE(reported_[1].ownWindow) << "the program's own window changes no profile";
    EXPECT_EQ(reported_[2], WindowIdentity{});
    EXPECT_EQ(watcher_.OpenWindows().size(), 1u);

    bus_->Accept("", {});  // another watcher became the active one
    ExpectError(Report(QStringLiteral("org.kde.dolphin"), QStringLiteral("Home")),
                "org.tessel.Tessel1.Error.NotActiveWatcher");
    // Still the three from before: the refused report was not delivered late or to the old
    // function.
    EXPECT_EQ(reported_.size(), 3u);
}

TEST_F(WindowReportBusTest, ArgumentsBeyondTheirLengthAreRefusedWhole) {
    bus_->Accept("gnome", [this](const WindowIdentity& window) { watcher_.Report(window); });
    // Exactly at the bound, which must still pass; one more letter below must not. These letters
    // take one byte each, so characters and bytes agree here, unlike in the wide title.
    const QString longestApp(static_cast<int>(kMaxReportedAppId), QLatin1Char('a'));
    // Counted in bytes of UTF-8: 342 three-byte characters are 1026 bytes, beyond the title's bound.
    const QString wideTitle(342, QChar(0x20AC));
    const QString longestTitle(static_cast<int>(kMaxReportedTitle), QLatin1Char('t'));
    EXPECT_EQ(Report(longestApp, longestTitle).type(), QDBusMessage::ReplyMessage);
    ExpectError(Report(longestApp + QLatin1Char('a'), QStringLiteral("x")), "org.freedesktop.DBus.Error.InvalidArgs");
    ExpectError(Report(QStringLiteral("app"), wideTitle), "org.freedesktop.DBus.Error.InvalidArgs");
    // Only the first call was delivered. A report with one argument too long is dropped entirely,
    // not cut to fit.
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].appClass.size(), kMaxReportedAppId);
}

TEST_F(WindowReportBusTest, TheBusDescribesEveryDocumentedMember) {
    QDBusMessage call = QDBusMessage::createMethodCall(address_, QStringLiteral("/org/tessel/Tessel1"),
                                                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                       QStringLiteral("Introspect"));
    QDBusPendingCall pending = client_->asyncCall(call, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
    // Checked first because taking the first element of an empty list is not allowed.
    ASSERT_FALSE(pending.reply().arguments().isEmpty());
    const QString served = pending.reply().arguments().first().toString();
    const QString documented = QString::fromStdString(
        test::ReadText(std::string(TESSEL_SOURCE_DIR) + "/docs/dbus/org.tessel.Tessel1.Windows.xml"));
    EXPECT_TRUE(served.contains(QStringLiteral("<interface name=\"org.tessel.Tessel1.Windows\">")));
    int members = 0;
    // The first alternative needs a type right after the name, as properties and arguments have; a
    // method has none and falls to the second. A match ends at the type's or the method name's
    // closing quote, so attributes after it, such as a direction, are not compared. The order of
    // name and type does matter.
    const QRegularExpression member(QStringLiteral("<(method|property|arg) name=\"([A-Za-z_]+)\" type=\"([a-z]*)\"|<method name=\"([A-Za-z]+)\""));
    for (auto match = member.globalMatch(documented); match.hasNext(); ++members) {
        const QString text = match.next().captured(0);
        EXPECT_TRUE(served.contains(text)) << text.toStdString();
    }
    // Guards the loop above, which would pass without checking anything if the expression matched
    // nothing in the document.
    EXPECT_EQ(members, 4) << "the property, the method and its two arguments";
}

}  // namespace
}  // namespace tessel
