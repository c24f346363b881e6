// The program as separate processes on a private session bus: the running instance owns org.tessel.Tessel1 and
// serves the simulated keyboard there; a second instance hands over to it and never takes the name; the name
// goes with the program; tesselctl's keyboard commands reach the running program and the keyboard. Skipped when
// dbus-daemon is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <functional>

#include <sys/stat.h>

#include "device/device_constants.h"
#include "device/lighting_record.h"
#include "portmux/sim/sim_keyboard.h"
#include "service/keyboard_bus.h"
#include "tests/support/private_bus.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

constexpr int kBreathing = 10;  // the effect number of Breathing
const QString kProgram = QStringLiteral(TESSEL_OUTPUT_DIR "/tessel");
const QString kTesselctl = QStringLiteral(TESSEL_OUTPUT_DIR "/tesselctl");

// Everything the program and tesselctl keep, below folder, and the private bus at address; English texts.
QProcessEnvironment ProgramEnvironment(const std::filesystem::path& folder, const QString& address) {
    const std::filesystem::path runtime = folder / "run";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(folder.string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((folder / "state").string()));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((folder / "data").string()));
    env.insert(QStringLiteral("TESSEL_SIM_STATE"), QString::fromStdString((folder / "sim.state").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return env;
}

// One property of the keyboard object as the running program states it.
QVariant Property(QDBusConnection& bus, const QString& property) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kBusInterface) << property;
    return bus.call(get).arguments().value(0).value<QDBusVariant>().variant();
}

// A short-lived process run to its end: its exit status and what it wrote.
struct Finished {
    int exitCode = -1;
    std::string out, err;
};

Finished RunToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, "did not end"};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(BusProcess, OnlyTheInstanceThatHoldsTheLockOwnsTheNameAndServesTheKeyboard) {
    QString why;
    const QString address = test::PrivateBusAddress(&why);
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    test::TempFolder folder;
    const QProcessEnvironment env = ProgramEnvironment(folder.Path(), address);
    const QString& program = kProgram;
    const QStringList arguments{QStringLiteral("--simulate"), QStringLiteral("/Start")};

    QDBusConnection bus = test::ConnectPrivateBus(QStringLiteral("bus-process"));
    QDBusConnectionInterface* names = bus.interface();
    const QString name = QString::fromLatin1(kBusName);
    ASSERT_FALSE(names->isServiceRegistered(name).value());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, arguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(test::WaitForProgram([&] { return names->isServiceRegistered(name).value(); }))
        << first.readAllStandardError().toStdString();
    EXPECT_EQ(names->servicePid(name).value(), static_cast<uint>(first.processId()));
    EXPECT_TRUE(test::WaitForProgram([&] { return Property(bus, QStringLiteral("Present")).toBool(); }))
        << "the simulated keyboard is served";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, arguments);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(names->servicePid(name).value(), static_cast<uint>(first.processId()));

    first.terminate();  // the session ends the program through its exit sequence
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_TRUE(test::WaitForProgram([&] { return !names->isServiceRegistered(name).value(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("bus-process"));
}

// tesselctl without --direct is carried out by the running program: the program's own properties show the new
// profile and effect at once, it restores a JSON configuration, and the keyboard holds the profile and effect
// once the program has ended. tesselctl is given no --simulate, so it could not have reached the simulated
// keyboard by itself.
TEST(BusProcess, TesselctlCommandsAreCarriedOutByTheRunningProgram) {
    QString why;
    const QString address = test::PrivateBusAddress(&why);
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    test::TempFolder folder;
    const QProcessEnvironment env = ProgramEnvironment(folder.Path(), address);
    QDBusConnection bus = test::ConnectPrivateBus(QStringLiteral("tesselctl-process"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(kProgram, {QStringLiteral("--simulate"), QStringLiteral("/Start")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(test::WaitForProgram([&] { return Property(bus, QStringLiteral("Present")).toBool(); }))
        << program.readAllStandardError().toStdString();
    ASSERT_EQ(Property(bus, QStringLiteral("ActiveProfile")), QVariant(0));

    const Finished profile = RunToEnd(kTesselctl, {QStringLiteral("profile"), QStringLiteral("2")}, env);
    EXPECT_EQ(profile.exitCode, 0) << profile.err;
    EXPECT_EQ(profile.out, "Active profile: 2\n");
    const Finished light =
        RunToEnd(kTesselctl, {QStringLiteral("light"), QStringLiteral("--effect"), QStringLiteral("Breathing")}, env);
    EXPECT_EQ(light.exitCode, 0) << light.err;
    EXPECT_NE(light.out.find("Breathing"), std::string::npos) << light.out;

    EXPECT_EQ(Property(bus, QStringLiteral("ActiveProfile")), QVariant(1));
    EXPECT_EQ(Property(bus, QStringLiteral("Effect")).toString(), QStringLiteral("Breathing"));

    // --trace through the program: the file holds the exchanges the program made for the command, as --direct
    // writes its own.
    const std::filesystem::path trace = folder.Path() / "trace.txt";
    const Finished traced = RunToEnd(
        kTesselctl, {QStringLiteral("info"), QStringLiteral("--trace"), QString::fromStdString(trace.string())}, env);
    EXPECT_EQ(traced.exitCode, 0) << traced.err;
    const std::string lines = test::ReadText(trace);
    EXPECT_NE(lines.find("tesselctl trace of: tesselctl info --trace " + trace.string() + "\n"), std::string::npos);
    EXPECT_NE(lines.find("sent      ReadSettings (0x03), length"), std::string::npos) << lines;
    EXPECT_NE(lines.find("received  ReadSettings (0x03), status"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("WriteSettings"), std::string::npos) << "info writes nothing";

    // A JSON configuration is restored by the program too, after its safety copy.
    const std::filesystem::path json = folder.Path() / "keys.json";
    test::WriteText(json, R"({"schema": "tessel-config", "version": 1,
        "blocks": [{"block": 0, "keys": [{"key": "A", "kind": "key", "sends": "Q"}]}]})");
    const Finished restore =
        RunToEnd(kTesselctl, {QStringLiteral("restore"), QString::fromStdString(json.string())}, env);
    EXPECT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(restore.out.rfind("Restored " + json.string(), 0), 0u) << restore.out;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "state" / "tessel" / "before-restore.fwc"));

    const Finished kill = RunToEnd(kProgram, {QStringLiteral("/Kill")}, env);
    EXPECT_EQ(kill.exitCode, 0) << kill.err;
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("tesselctl-process"));

    const std::optional<sim::SimMemory> memory = sim::DeserializeMemory(test::ReadBytes(folder.Path() / "sim.state"));
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->settings[kSettingsActiveProfile], 1);
    EXPECT_EQ(memory->lighting[1 * kLightingRecordSize + kLightEffect], kBreathing);
}

}  // namespace
}  // namespace tessel
