#include "tests/watchers/desktop_bus_fakes.h"

#include <QDBusMessage>

#include "tests/support/private_bus.h"

namespace tessel::test {

FakeDesktopBus::FakeDesktopBus(const QString& connectionName) : name_(connectionName) {
    thread_.start();
    scripting.moveToThread(&thread_);
    script.moveToThread(&thread_);
    extensions.moveToThread(&thread_);
}

// The thread must have ended before the members go, since a QThread destroyed while running aborts
// the program.
FakeDesktopBus::~FakeDesktopBus() {
    QDBusConnection::disconnectFromBus(name_);
    thread_.quit();
    thread_.wait();
}

bool FakeDesktopBus::ServeKWin() {
    QDBusConnection bus = ConnectPrivateBus(name_);
    // The 7 in the script's path is the id that loadScript returns. The service name comes last,
    // so whoever sees it finds both objects.
    return bus.registerObject(QStringLiteral("/Scripting"), &scripting, QDBusConnection::ExportAllSlots) &&
           bus.registerObject(QStringLiteral("/Scripting/Script7"), &script, QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.kde.KWin"));
}

bool FakeDesktopBus::ServeShell() {
    QDBusConnection bus = ConnectPrivateBus(name_);
    return bus.registerObject(QStringLiteral("/org/gnome/Shell"), &extensions, QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.gnome.Shell"));
}

void FakeDesktopBus::AnnounceState(const QString& uuid, double state) {
    // Stored before the signal goes out, so a receiver that asks GetExtensionInfo in answer reads
    // the new state.
    extensions.SetState(uuid, state);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/gnome/Shell"),
                                                     QStringLiteral("org.gnome.Shell.Extensions"),
                                                     QStringLiteral("ExtensionStateChanged"));
    signal << uuid << QVariantMap{{QStringLiteral("uuid"), uuid}, {QStringLiteral("state"), state}};
    ConnectPrivateBus(name_).send(signal);
}

}  // namespace tessel::test
