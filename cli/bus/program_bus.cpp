/*
 * Finds the running program on the session bus, sends it blocking calls and turns its error
 * replies into text. ConnectToProgram first looks for signs of a bus in the environment, then
 * opens a named connection, and gives it out only if the program's name is registered there.
 * Property reads go through the same Call as methods. A separate exit handler polls the process's
 * thread list until Qt's bus thread is gone, and has to be registered before the first connection
 * is made.
 */
#include "cli/bus/program_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/bus_names.h"

namespace tessel::cli {

namespace {

// Exactly 15 characters in the thread name below matter too: Linux keeps no more than that in
// comm, so the comparison in BusThreadRuns can match the whole name.
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// The name Qt gives its bus thread, as the system lists the process's threads.
constexpr const char* kBusThreadName = "QDBusConnection";
// How long the end of the process waits for that thread to be gone; it takes a few milliseconds.
constexpr auto kBusThreadEndWait = std::chrono::seconds(2);

// A non-empty address variable is enough; otherwise an absolute XDG_RUNTIME_DIR must hold a socket
// named bus. The error code overload makes a missing path count as no socket instead of throwing.
bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && runtime[0] == '/' &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// A thread may end between the listing and the read; its comm then yields no line and is passed
// over.
bool BusThreadRuns() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == kBusThreadName) return true;
    }
    return false;
}

void WaitForBusThreadToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kBusThreadEndWait;
    while (BusThreadRuns() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Exit handlers and the destructors of static objects run in reverse order of registration, so
// registering early lets the wait run after destructors that are registered later.
void EndWithTheBusThread() { std::atexit(WaitForBusThreadToEnd); }

// The pointer is kept, not the text, and the destructor reads it again, so the name must outlive
// the object. Objects alive at the same time need different names, as Qt shares a connection by
// name.
ProgramBus::ProgramBus(const char* connectionName)
    : name_(connectionName), connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {}

ProgramBus::~ProgramBus() { QDBusConnection::disconnectFromBus(QString::fromLatin1(name_)); }

bool ProgramBus::ProgramRunning() {
    // The order matters: the bus interface is asked only once the connection stands and the
    // pointer is not null.
    return connection_.isConnected() && connection_.interface() != nullptr &&
           connection_.interface()->isServiceRegistered(QString::fromLatin1(kBusName)).value();
}

QDBusMessage ProgramBus::Call(const char* interface, const char* method, const QVariantList& arguments,
                              int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kBusName), QString::fromLatin1(kBusPath),
                                                       QString::fromLatin1(interface), QString::fromLatin1(method));
    call.setArguments(arguments);
    return connection_.call(call, QDBus::Block, timeoutMs);
}

std::optional<QVariant> ProgramBus::Property(const char* interface, const char* name, int timeoutMs) {
    const QDBusMessage reply = Call(kPropertiesBusInterface, "Get",
                                    {QString::fromLatin1(interface), QString::fromLatin1(name)}, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    // The Get reply wraps the value in a D-Bus variant, which is taken off here.
    return reply.arguments().front().value<QDBusVariant>().variant();
}

std::unique_ptr<ProgramBus> ConnectToProgram(const char* connectionName) {
    if (!SessionBusKnown()) return nullptr;
    auto bus = std::make_unique<ProgramBus>(connectionName);
    if (!bus->ProgramRunning()) return nullptr;
    return bus;
}

std::string CallFailureText(const QDBusMessage& reply, bool invalidArgsInProgramsWords) {
    // Without the flag, InvalidArgs falls through to the general line with the error's name and
    // text, as does a named error with an empty message.
    const bool programsWords = reply.errorName().startsWith(QLatin1String(kBusErrorPrefix)) ||
                               (invalidArgsInProgramsWords && reply.errorName() == QLatin1String(kInvalidArgs));
    if (programsWords && !reply.errorMessage().isEmpty()) return reply.errorMessage().toStdString();
    return "The running Tessel program did not carry out the command (" + reply.errorName().toStdString() + ": " +
           reply.errorMessage().toStdString() + ").";
}

}  // namespace tessel::cli
