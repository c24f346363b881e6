/*
 * Starts a dbus-daemon when the address is first asked for and opens named connections to it. All
 * callers share the one Daemon object, whose constructor fills in either the address and process
 * id or the reason for failure, and whose destructor ends the process.
 */
#include "tests/support/private_bus.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>

namespace tessel::test {

namespace {

struct Daemon {
    QString address;
    QString why;
    qint64 pid = 0;

    Daemon() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            why = QStringLiteral("dbus-daemon is not installed (Debian package dbus-daemon)");
            return;
        }
        QProcess daemon;
        // Forks into the background and prints its address, then its process id.
        daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--nosyslog"),
                               QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        // With --fork the started process exits once the daemon runs in the background, so waiting
        // for the exit does not wait for the bus itself.
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
            why = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(daemon.readAllStandardError());
            return;
        }
        const QStringList lines = QString::fromLocal8Bit(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            why = QStringLiteral("dbus-daemon printed no address");
            return;
        }
        address = lines[0].trimmed();
        pid = lines[1].trimmed().toLongLong();
    }
    ~Daemon() {
        // The id stays 0 when no daemon was started or its id could not be parsed, and kill with 0
        // would signal this program's own process group.
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

Daemon& TheDaemon() {
    // Built on the first call and destroyed at normal program exit; a failed start is remembered,
    // not tried again.
    static Daemon daemon;
    return daemon;
}

}  // namespace

QString PrivateBusAddress(QString* why) {
    Daemon& daemon = TheDaemon();
    if (why != nullptr) *why = daemon.why;
    return daemon.address;
}

QDBusConnection ConnectPrivateBus(const QString& name) {
    return QDBusConnection::connectToBus(PrivateBusAddress(nullptr), name);
}

QString FreshConnectionName(const QString& role) {
    static int made = 0;
    // The counter is shared by all roles: "client" and then "server" give client-1 and server-2.
    return QStringLiteral("%1-%2").arg(role).arg(++made);
}

bool ConnectPropertiesChanged(QDBusConnection& bus, const QString& service, const QString& path, QObject* receiver) {
    return bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("PropertiesChanged"), receiver, SLOT(Changed(QString, QVariantMap, QStringList)));
}

}  // namespace tessel::test
