// A private message bus for one test program: a dbus-daemon of its own, started on first use and ended with
// the program, so tests never touch the user's session bus.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace tessel::test {

// The bus's address; empty when dbus-daemon is not installed or did not start (why says so).
QString PrivateBusAddress(QString* why);

// A new connection to the private bus under name (each name is a separate client of the bus).
QDBusConnection ConnectPrivateBus(const QString& name);

}  // namespace tessel::test
