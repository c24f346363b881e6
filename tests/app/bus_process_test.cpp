// The program as separate processes on a private session bus: the running instance owns org.tessel.Tessel1 and
// serves the simulated keyboard there; a second instance hands over to it and never takes the name; the name
// goes with the program. Skipped when dbus-daemon is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <functional>

#include <sys/stat.h>

#include "service/keyboard_bus.h"
#include "tests/service/private_bus.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(20);
    }
    return true;
}

TEST(BusProcess, OnlyTheInstanceThatHoldsTheLockOwnsTheNameAndServesTheKeyboard) {
    QString why;
    const QString address = test::PrivateBusAddress(&why);
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    test::TempFolder folder;
    const std::filesystem::path runtime = folder.Path() / "run";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(folder.Path().string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((folder.Path() / "state").string()));
    env.insert(QStringLiteral("TESSEL_SIM_STATE"), QString::fromStdString((folder.Path() / "sim.state").string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    const QString program = QStringLiteral(TESSEL_OUTPUT_DIR "/tessel");
    const QStringList arguments{QStringLiteral("--simulate"), QStringLiteral("/Start")};

    QDBusConnection bus = test::ConnectPrivateBus(QStringLiteral("bus-process"));
    QDBusConnectionInterface* names = bus.interface();
    const QString name = QString::fromLatin1(kBusName);
    ASSERT_FALSE(names->isServiceRegistered(name).value());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, arguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return names->isServiceRegistered(name).value(); }))
        << first.readAllStandardError().toStdString();
    EXPECT_EQ(names->servicePid(name).value(), static_cast<uint>(first.processId()));
    QDBusMessage get = QDBusMessage::createMethodCall(name, QString::fromLatin1(kBusPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QString::fromLatin1(kBusInterface) << QStringLiteral("Present");
    EXPECT_TRUE(WaitFor([&] { return bus.call(get).arguments().value(0).value<QDBusVariant>().variant().toBool(); }))
        << "the simulated keyboard is served";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, arguments);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(names->servicePid(name).value(), static_cast<uint>(first.processId()));

    first.terminate();  // the session ends the program through its exit sequence
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_TRUE(WaitFor([&] { return !names->isServiceRegistered(name).value(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("bus-process"));
}

}  // namespace
}  // namespace tessel
