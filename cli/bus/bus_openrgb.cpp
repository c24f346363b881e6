// tesselctl openrgb through the running Tessel program: the method SetOpenRgbServer and the properties
// OpenRgbServer and OpenRgbPort of org.tessel.Tessel1.Keyboard (docs/dbus/).
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "cli/openrgb_command.h"

namespace tessel::cli {

namespace {

constexpr const char* kBusName = "org.tessel.Tessel1";
constexpr const char* kBusPath = "/org/tessel/Tessel1";
constexpr const char* kKeyboardInterface = "org.tessel.Tessel1.Keyboard";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr int kCallTimeoutMs = 20000;  // switching only opens or closes a listening socket
constexpr const char* kConnectionName = "tesselctl-openrgb";

bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && runtime[0] == '/' &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

QDBusMessage Ask(QDBusConnection& connection, const char* interface, const char* method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kBusPath, interface, method);
    call.setArguments(args);
    return connection.call(call, QDBus::Block, kCallTimeoutMs);
}

std::optional<QVariant> Property(QDBusConnection& connection, const char* name) {
    const QDBusMessage reply = Ask(connection, kPropertiesInterface, "Get", {QString::fromLatin1(kKeyboardInterface), QString::fromLatin1(name)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    return reply.arguments().front().value<QDBusVariant>().variant();
}

std::optional<OpenRgbState> Run(CommandEnv& env, QDBusConnection& connection, const std::string& action) {
    if (!connection.isConnected() || connection.interface() == nullptr ||
        !connection.interface()->isServiceRegistered(kBusName).value())
        return std::nullopt;
    if (action == "on" || action == "off") {
        const QDBusMessage reply = Ask(connection, kKeyboardInterface, "SetOpenRgbServer", {action == "on"});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            env.err << "tesselctl: " << reply.errorMessage().toStdString() << '\n';
            return OpenRgbState{false, 0};
        }
    }
    const std::optional<QVariant> on = Property(connection, "OpenRgbServer");
    const std::optional<QVariant> port = Property(connection, "OpenRgbPort");
    if (!on || !port) {
        env.err << "tesselctl: the running Tessel program does not tell the OpenRGB server's state.\n";
        return OpenRgbState{false, 0};
    }
    return OpenRgbState{on->toBool(), port->toUInt()};
}

}  // namespace

std::optional<OpenRgbState> OpenRgbThroughProgram(CommandEnv& env, const std::string& action) {
    if (!SessionBusKnown()) return std::nullopt;
    std::optional<OpenRgbState> state;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
        state = Run(env, connection, action);
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    return state;
}

}  // namespace tessel::cli
