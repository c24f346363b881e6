// The keyboard's profile follows the focused window on the Wayland desktops, in the running program on the
// simulated keyboard with a private session bus: under a headless sway (two Wayland clients, the focus moved
// with swaymsg), against a stand-in of Hyprland's event socket, and with stand-ins of KWin and GNOME Shell whose
// script calls are made by the test as the script and the extension make them. In each, the program names its
// watcher on the bus and in tesselctl info. Skipped when dbus-daemon (and for sway: sway, weston) are missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_settings_store.h"
#include "device/device_constants.h"
#include "portmux/sim/sim_keyboard.h"
#include "rules/rules_store.h"
#include "tests/support/private_bus.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/replacement_counter.h"
#include "tests/support/temp_folder.h"
#include "tests/watchers/desktop_bus_fakes.h"
#include "tests/watchers/headless_sway.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// These ids appear in the rules, in the swaymsg criteria and in the reports the tests make up;
// only the sway test starts the real weston programs that carry them.
const QString kFlower = QStringLiteral("org.freedesktop.weston.flower");
const QString kSmoke = QStringLiteral("org.freedesktop.weston.smoke");

using test::ReplacementCounter;

// Each test sets up its desktop first, calls StartProgram with the variables of that session,
// moves the focus, and reads the outcome from the state file of the simulated keyboard. The
// fixture holds one program at a time, so EndProgram comes before a second StartProgram.
class WaylandFocusProcessTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        address_ = test::PrivateBusAddress(&why);
        if (address_.isEmpty()) GTEST_SKIP() << why.toStdString();
        root_ = folder_.Path();
        fs::create_directories(root_ / "run");
        // The mode of a new folder depends on the umask, while the XDG rules want a runtime folder
        // that only its owner can enter.
        chmod((root_ / "run").c_str(), 0700);
        // Rules for two app ids: profiles 2 and 3 (1 and 2 inside the program); the fallback profile 1 (0).
        FileSettingsStore settings(SettingsFilePath((root_ / "config").c_str(), root_.c_str()));
        ProfileRules rules;
        rules.rules = {{kFlower.toStdString(), "", "", 1}, {kSmoke.toStdString(), "", "", 2}};
        rules.fallback = 0;
        // Saved before the program starts, under the same config and home folders that Environment
        // passes on, so the rules are in place when it first reads them.
        ASSERT_TRUE(SaveRules(settings, rules));
        // Qt keeps connections by name within the process, so the name has to be new for each
        // test. The fakes build their own names from it, as in kwin-%1.
        clientName_ = test::FreshConnectionName(QStringLiteral("focus-client"));
        client_ = std::make_unique<QDBusConnection>(test::ConnectPrivateBus(clientName_));
    }
    // Runs after a skip in SetUp too, when program_ and client_ are still null. The handle in
    // client_ goes before disconnectFromBus, because Qt keeps a connection open while a
    // QDBusConnection still refers to it. Compositors and fakes local to the test body are already
    // destroyed at this point.
    void TearDown() override {
        EndProgram();
        client_.reset();
        QDBusConnection::disconnectFromBus(clientName_);
    }

    // Starts from an empty environment, so the display, desktop name and bus of the machine
    // running the test do not reach the program. The session's variables go in last and replace a
    // default of the same name.
    QProcessEnvironment Environment(const std::map<QString, QString>& session) const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(root_.string()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((root_ / "run").string()));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((root_ / "data").string()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root_ / "config").string()));
        env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((root_ / "state").string()));
        env.insert(QStringLiteral("TESSEL_SIM_STATE"), QString::fromStdString(StatePath().string()));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("TESSEL_NO_ERROR_DIALOG"), QStringLiteral("1"));
        for (const auto& [name, value] : session) env.insert(name, value);
        return env;
    }

    // Starts the program hidden on the simulated keyboard in the given session and waits until it is ready.
    void StartProgram(const std::map<QString, QString>& session) {
        // A pipe tells when the program is ready: the child learns the number of the write end
        // from TESSEL_READY_FD and writes one byte to it.
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        program_ = std::make_unique<QProcess>();
        QProcessEnvironment env = Environment(session);
        env.insert(QStringLiteral("TESSEL_READY_FD"), QString::number(fds[1]));
        program_->setProcessEnvironment(env);
        // The log is truncated at each start, so what a failure prints comes from the latest
        // program.
        program_->setStandardOutputFile(QString::fromStdString((root_ / "program.log").string()));
        program_->setStandardErrorFile(QString::fromStdString((root_ / "program.log").string()), QIODevice::Append);
        const int readyFd = fds[1];
        // Runs in the child between fork and exec, and clears close-on-exec there only. The
        // parent's descriptors keep the flag, so other processes the test starts do not inherit
        // the write end and hold the pipe open.
        program_->setChildProcessModifier([readyFd] { fcntl(readyFd, F_SETFD, 0); });
        program_->start(QStringLiteral(TESSEL_OUTPUT_DIR "/tessel"), {QStringLiteral("--simulate"), QStringLiteral("/Start")});
        // With the parent's copy closed, the child holds the last write end. If the program dies
        // early, poll wakes at once and read returns 0, so ready is false without waiting out the
        // 20 seconds.
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        const bool ready = poll(&p, 1, 20000) > 0 && read(fds[0], &byte, 1) == 1;
        close(fds[0]);
        ASSERT_TRUE(ready) << test::ReadText(root_ / "program.log");
        // The ready byte says nothing about the keyboard: ActiveProfile stays at -1 until the
        // state file can be decoded.
        ASSERT_TRUE(test::WaitForProgram([&] { return ActiveProfile() >= 0; })) << "the keyboard arrives";
    }
    void EndProgram() {
        if (!program_) return;
        program_->terminate();
        // The program gets 10 seconds to leave in its own way, which the unloading of the KWin
        // script depends on, before it is killed. The second wait collects a killed process and
        // returns at once for one that has already ended.
        if (!program_->waitForFinished(10000)) program_->kill();
        program_->waitForFinished(5000);
        program_.reset();
    }

    fs::path StatePath() const { return root_ / "sim-state"; }
    // Reads the file anew on each call. The number counts from 0, so 1 here is the profile a user
    // calls 2; -1 means that the bytes gave no valid memory.
    int ActiveProfile() const {
        const std::optional<sim::SimMemory> memory = sim::DeserializeMemory(test::ReadBytes(StatePath()));
        return memory ? memory->settings[kSettingsActiveProfile] : -1;
    }
    // Succeeds at once if the profile is already active, so it proves a switch only when the step
    // before ended on another one. The tests therefore alternate, for example 1, 2, 1.
    bool ProfileBecomes(int profile) {
        return test::WaitForProgram([&] { return ActiveProfile() == profile; });
    }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.tessel.Tessel1"),
                                                           QStringLiteral("/org/tessel/Tessel1"), interface, method);
        call.setArguments(arguments);
        // After 10 seconds without an answer Qt finishes the call with an error, and reply() of an
        // unfinished call is an invalid message. Callers therefore look at the type or the error
        // name before relying on the content.
        QDBusPendingCall pending = client_->asyncCall(call, 10000);
        test::WaitForProgram([&] { return pending.isFinished(); });
        return pending.reply();
    }
    // What a desktop script sends when a window comes to the front.
    QDBusMessage ReportWindow(const QString& appId, const QString& title) {
        return Call(QStringLiteral("org.tessel.Tessel1.Windows"), QStringLiteral("ReportActiveWindow"), {appId, title});
    }
    QString RulesProperty(const QString& name) {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.tessel.Tessel1.Rules"), name});
        // Get wraps the value in a variant, hence the two steps of unpacking. A reply without
        // arguments also gives an empty string, so an empty result alone does not show that the
        // property is empty.
        return reply.arguments().isEmpty() ? QString() : reply.arguments()[0].value<QDBusVariant>().variant().toString();
    }
    QString ActiveWatcher() { return RulesProperty(QStringLiteral("ActiveWatcher")); }
    QString WatcherNote() { return RulesProperty(QStringLiteral("WatcherNote")); }
    // tesselctl info, through the running program.
    std::string Info(const std::map<QString, QString>& session) {
        QProcess tesselctl;
        tesselctl.setProcessEnvironment(Environment(session));
        tesselctl.start(QStringLiteral(TESSEL_OUTPUT_DIR "/tesselctl"), {QStringLiteral("info")});
        tesselctl.waitForFinished(30000);
        // Both streams are joined, so an error message of tesselctl appears in the text that a
        // failed expectation prints.
        return tesselctl.readAllStandardOutput().toStdString() + tesselctl.readAllStandardError().toStdString();
    }
    // Waits on the bus property first, as the watcher may become active some time after the
    // program is ready. tesselctl then runs just once, with no retry.
    void ExpectWatcherNamed(const char* name, const std::map<QString, QString>& session) {
        EXPECT_TRUE(test::WaitForProgram([&] { return ActiveWatcher() == QLatin1String(name); }))
            << ActiveWatcher().toStdString() << "\n" << test::ReadText(root_ / "program.log");
        const std::string info = Info(session);
        EXPECT_NE(info.find(std::string("Window watcher: ") + name), std::string::npos) << info;
    }

    // Members are destroyed in reverse order, so the folder outlives the program that writes its
    // log and state there.
    test::TempFolder folder_;
    fs::path root_;
    QString address_;
    QString clientName_;
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QProcess> program_;
};

TEST_F(WaylandFocusProcessTest, UnderSwayTheProfileFollowsTheFocusAsSwaymsgMovesIt) {
    test::HeadlessSway sway;
    std::string why;
    if (!sway.Start(&why)) GTEST_SKIP() << why;
    if (!sway.Launch(QStringLiteral("weston-flower")) || !sway.Launch(QStringLiteral("weston-smoke"))) {
        GTEST_SKIP() << "weston-flower and weston-smoke are needed (Debian package weston)";
    }
    // Both windows must be mapped before the focus is moved: swaymsg fails when its criteria match
    // no window.
    ASSERT_TRUE(sway.WaitForWindow(kFlower) && sway.WaitForWindow(kSmoke));
    // The program's XDG_RUNTIME_DIR is the fixture's folder and not the one sway runs in, so the
    // display is given as a path instead of a bare name.
    const std::map<QString, QString> session{{QStringLiteral("WAYLAND_DISPLAY"),
                                              QString::fromStdString(sway.WaylandSocket())},
                                             {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
                                             {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway")}};
    // The flower gets the focus before the program exists. Profile 1 can then come only from the
    // window already in front, not from a later focus change.
    ASSERT_TRUE(sway.Message({QStringLiteral("[app_id=\"%1\"] focus").arg(kFlower)}));
    StartProgram(session);
    EXPECT_TRUE(ProfileBecomes(1)) << "the window in front at start: " << test::ReadText(root_ / "program.log");
    ASSERT_TRUE(sway.Message({QStringLiteral("[app_id=\"%1\"] focus").arg(kSmoke)}));
    EXPECT_TRUE(ProfileBecomes(2));
    ASSERT_TRUE(sway.Message({QStringLiteral("[app_id=\"%1\"] focus").arg(kFlower)}));
    EXPECT_TRUE(ProfileBecomes(1));
    ExpectWatcherNamed("wlroots", session);
}

TEST_F(WaylandFocusProcessTest, OnHyprlandTheProfileFollowsTheEventSocketAcrossARestart) {
    // This is the path the program derives from its runtime folder and the signature sig1. The
    // server listens before the start, so the first attempt to connect can succeed.
    const fs::path socketPath = root_ / "run" / "hypr" / "sig1" / ".socket2.sock";
    fs::create_directories(socketPath.parent_path());
    QLocalServer hyprland;
    QLocalSocket* connection = nullptr;
    QObject::connect(&hyprland, &QLocalServer::newConnection, [&] { connection = hyprland.nextPendingConnection(); });
    ASSERT_TRUE(hyprland.listen(QString::fromStdString(socketPath.string())));
    const std::map<QString, QString> session{{QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE"), QStringLiteral("sig1")},
                                             {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
                                             {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("Hyprland")}};
    StartProgram(session);
    ASSERT_TRUE(test::WaitForProgram([&] { return connection != nullptr; }));
    // The class ends at the first comma, so this line gives the app id of smoke and the title
    // "smoke, with a comma". The second rule matches and selects profile 2.
    connection->write(QByteArray("activewindow>>") + kSmoke.toUtf8() + ",smoke, with a comma\n");
    connection->flush();
    EXPECT_TRUE(ProfileBecomes(2));
    ExpectWatcherNamed("hyprland", session);
    // The compositor restarts: the program connects to the new socket and follows it.
    connection->disconnectFromServer();
    // Cleared so that the wait below ends only when the program has connected again, not on the
    // pointer to the old client.
    connection = nullptr;
    hyprland.close();
    // Removes a socket file that may remain at the path, which would make the second listen fail.
    QLocalServer::removeServer(QString::fromStdString(socketPath.string()));
    ASSERT_TRUE(hyprland.listen(QString::fromStdString(socketPath.string())));
    ASSERT_TRUE(test::WaitForProgram([&] { return connection != nullptr; }));
    // No rule names firefox, so the profile goes from 2 to the fallback 0. That also shows that
    // lines from the new connection are read.
    connection->write("activewindow>>firefox,News\n");
    connection->flush();
    EXPECT_TRUE(ProfileBecomes(0)) << "the fallback";
}

TEST_F(WaylandFocusProcessTest, OnPlasmaTheScriptIsLoadedAndItsReportsSwitchNoFasterThanTheRules) {
    // The fake is on the bus before the program starts, because the choice of watcher depends on
    // finding KWin there.
    test::FakeDesktopBus kwin(QStringLiteral("kwin-%1").arg(clientName_));
    ASSERT_TRUE(kwin.ServeKWin());
    const std::map<QString, QString> session{{QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
                                             {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")}};
    StartProgram(session);
    // Checked without waiting: the script has to be requested by the time StartProgram returns.
    EXPECT_TRUE(kwin.scripting.Calls().contains(
        QStringLiteral("loadScript %1 tessel-focus").arg(QStringLiteral(TESSEL_OUTPUT_DIR "/kwin/tessel-focus.js"))))
        << kwin.scripting.Calls().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(kwin.scripting.Calls().contains(QStringLiteral("run")));
    ExpectWatcherNamed("kwin", session);

    // Puts the keyboard on profile 1 first, so the series below starts from a known state and its
    // last report, smoke, needs a switch.
    ASSERT_EQ(ReportWindow(kFlower, QStringLiteral("Flower")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(ProfileBecomes(1));
    // Reports closer than 300 ms count once: five within about 100 ms, ending on smoke, switch once.
    ReplacementCounter writes(StatePath());
    // Each report is answered before the next goes, so the longest gap seen here bounds the program's.
    std::chrono::steady_clock::duration longestGap{};
    auto last = std::chrono::steady_clock::now();
    // Taken one by one, these reports would switch to 2, 1, 2, 1 and 2. With the 300 ms rule only
    // the last may reach the keyboard.
    for (const QString& appId : {kSmoke, kFlower, kSmoke, kFlower, kSmoke}) {
        ReportWindow(appId, QStringLiteral("window"));
        QThread::msleep(20);
        const auto now = std::chrono::steady_clock::now();
        // Each gap covers the call, its reply and the 20 ms sleep, so one slow answer is enough to
        // raise the maximum.
        longestGap = std::max(longestGap, now - last);
        last = now;
    }
    EXPECT_TRUE(ProfileBecomes(2));
    // The quiet time is five times the rules' 300 ms, which leaves room for a delayed switch to
    // show up in the count.
    const int rapid = writes.CountUntilQuiet(1500ms);
    ASSERT_TRUE(ReportWindow(kFlower, QStringLiteral("Flower")).type() == QDBusMessage::ReplyMessage);
    EXPECT_TRUE(ProfileBecomes(1));
    // Measures what a single switch writes instead of assuming a number, so the comparison holds
    // even if one switch replaces the file more than once.
    const int oneSwitch = writes.CountUntilQuiet(1500ms);
    // On a machine so busy that one report took longer than the rules' 300 ms, the reports were not rapid and
    // may each switch; the comparison then says nothing.
    if (longestGap < 250ms) {
        EXPECT_EQ(rapid, oneSwitch) << "five rapid reports write what one switch writes";
    } else {
        std::cout << "[ NOTE     ] reports " << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count()
                  << " ms apart: not rapid, the count is not compared\n";
    }

    // Ended here, not left to TearDown, because the fake is local to this test and would be gone
    // before it could record the unload call. The later EndProgram finds no program and returns.
    EndProgram();
    EXPECT_EQ(kwin.scripting.Calls().last(), QStringLiteral("unloadScript tessel-focus")) << "unloaded at exit";
}

TEST_F(WaylandFocusProcessTest, OnGnomeTheNoteSaysHowToEnableTheExtensionAndOnlyTheActiveWatcherTakesReports) {
    test::FakeDesktopBus shell(QStringLiteral("shell-%1").arg(clientName_));
    // Set before ServeShell, so the state is already in place when the program first asks for it.
    shell.extensions.SetState(QStringLiteral("tessel-focus@example.org"), 2.0);  // installed, not enabled
    ASSERT_TRUE(shell.ServeShell());
    const std::map<QString, QString> session{{QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")},
                                             {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("ubuntu:GNOME")}};
    StartProgram(session);
    // The note says how to enable the extension, on the bus and in tesselctl info.
    const std::string enable = "gnome-extensions enable tessel-focus@example.org";
    EXPECT_TRUE(test::WaitForProgram([&] { return WatcherNote().toStdString().find(enable) != std::string::npos; }))
        << WatcherNote().toStdString();
    // The bus already answered with the note above, so this empty name is a real value: a watcher
    // whose extension is off does not count as active.
    EXPECT_EQ(ActiveWatcher(), QString());
    const std::string info = Info(session);
    EXPECT_NE(info.find("Window watcher: none: "), std::string::npos) << info;
    EXPECT_NE(info.find(enable), std::string::npos) << info;
    // The user enables it: the watcher works from then on.
    shell.AnnounceState(QStringLiteral("tessel-focus@example.org"), 1.0);
    // The program is not started again in between, so the watcher must have reacted to the
    // announced state.
    ExpectWatcherNamed("gnome", session);
    ASSERT_EQ(ReportWindow(kSmoke, QStringLiteral("smoke")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(ProfileBecomes(2));
    EndProgram();

    // Under sway's watcher the same call is refused by name.
    test::HeadlessSway sway;
    std::string why;
    // Without sway the whole test is reported as skipped, although the GNOME half has already run.
    if (!sway.Start(&why)) GTEST_SKIP() << why;
    // Only WAYLAND_DISPLAY is given, with no desktop name. The fake shell is still in scope, so
    // the program has to settle on sway by what the compositor offers.
    StartProgram({{QStringLiteral("WAYLAND_DISPLAY"), QString::fromStdString(sway.WaylandSocket())}});
    // The call must be answered with a named error, not silently ignored, so that a script can
    // tell that its reports are not used.
    const QDBusMessage refused = ReportWindow(kFlower, QStringLiteral("Flower"));
    EXPECT_EQ(refused.errorName().toStdString(), "org.tessel.Tessel1.Error.NotActiveWatcher");
}

}  // namespace
}  // namespace tessel
