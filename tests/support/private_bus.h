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

// A connection name no other of this test program has had: role and a running number ("client-3"). A test whose
// connections all have fresh names is a new client of the bus, untouched by what earlier tests left there.
QString FreshConnectionName(const QString& role);

// Has receiver's slot Changed(QString, QVariantMap, QStringList) called with each PropertiesChanged signal of
// the object at path of the bus name service; whether the subscription was made.
bool ConnectPropertiesChanged(QDBusConnection& bus, const QString& service, const QString& path, QObject* receiver);

}  // namespace tessel::test
