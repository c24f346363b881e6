// tesselctl openrgb through the running Tessel program: the method SetOpenRgbServer and the properties
// OpenRgbServer and OpenRgbPort of org.tessel.Tessel1.Keyboard (docs/dbus/).
#include <QDBusMessage>
#include <ostream>

#include "base/bus_names.h"
#include "cli/bus/program_bus.h"
#include "cli/openrgb_command.h"

namespace tessel::cli {

namespace {

constexpr int kOpenRgbCallTimeoutMs = 20000;  // switching only opens or closes a listening socket
constexpr const char* kOpenRgbConnectionName = "tesselctl-openrgb";

// The switch request is sent only for on and off; with another action this just reads the state.
// After a switch the state is still read back, so the result is what the program reports and not
// what was asked for.
std::optional<OpenRgbState> Run(CommandEnv& env, ProgramBus& bus, const std::string& action) {
    if (action == "on" || action == "off") {
        const QDBusMessage reply = bus.Call(kBusInterface, "SetOpenRgbServer", {action == "on"}, kOpenRgbCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            env.err << "tesselctl: " << CallFailureText(reply) << '\n';
            // A failure ends in a state with port 0 after the error line, not in nullopt: nullopt
            // is kept for the case where no program was reached.
            return OpenRgbState{false, 0};
        }
    }
    const std::optional<QVariant> on = bus.Property(kBusInterface, "OpenRgbServer", kOpenRgbCallTimeoutMs);
    const std::optional<QVariant> port = bus.Property(kBusInterface, "OpenRgbPort", kOpenRgbCallTimeoutMs);
    // Both values are needed, so one unreadable property fails the whole answer.
    if (!on || !port) {
        env.err << "tesselctl: the running Tessel program does not tell the OpenRGB server's state.\n";
        return OpenRgbState{false, 0};
    }
    return OpenRgbState{on->toBool(), port->toUInt()};
}

}  // namespace

std::optional<OpenRgbState> OpenRgbThroughProgram(CommandEnv& env, const std::string& action) {
    std::unique_ptr<ProgramBus> bus = ConnectToProgram(kOpenRgbConnectionName);
    if (!bus) return std::nullopt;
    return Run(env, *bus, action);
}

}  // namespace tessel::cli
