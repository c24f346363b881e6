// The per-application rules through the running Tessel program, over its session-bus interface
// org.tessel.Tessel1.Rules (docs/dbus/org.tessel.Tessel1.Rules.xml): the program changes its settings file and
// follows the changed rules at once.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <cstdlib>
#include <filesystem>

#include "cli/rules_access.h"

namespace tessel::cli {

namespace {

constexpr const char* kBusName = "org.tessel.Tessel1";
constexpr const char* kBusPath = "/org/tessel/Tessel1";
constexpr const char* kRulesInterface = "org.tessel.Tessel1.Rules";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// Errors whose message is the program's own, in the user's language.
constexpr const char* kProgramErrorPrefix = "org.tessel.Tessel1.Error.";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// The rules' methods only read and write the settings file.
constexpr int kCallTimeoutMs = 20000;
// A connection of its own, apart from the keyboard commands' one, which info holds at the same time.
constexpr const char* kConnectionName = "tesselctl-rules";
constexpr const char* kUnreadableAnswer = "The running Tessel program gave an answer tesselctl cannot read.";

class RulesConnection {
public:
    RulesConnection() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName)) {}
    ~RulesConnection() { QDBusConnection::disconnectFromBus(kConnectionName); }
    RulesConnection(const RulesConnection&) = delete;
    RulesConnection& operator=(const RulesConnection&) = delete;
    QDBusConnection& Get() { return connection_; }

private:
    QDBusConnection connection_;
};

bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && runtime[0] == '/' &&
           std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// A connection to the session bus on which the program owns its name; nullptr otherwise.
std::unique_ptr<RulesConnection> ConnectToProgram() {
    if (!SessionBusKnown()) return nullptr;
    auto bus = std::make_unique<RulesConnection>();
    QDBusConnection& connection = bus->Get();
    if (!connection.isConnected() || connection.interface() == nullptr) return nullptr;
    if (!connection.interface()->isServiceRegistered(kBusName).value()) return nullptr;
    return bus;
}

QDBusMessage Ask(QDBusConnection& connection, const char* interface, const char* method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kBusPath, interface, method);
    call.setArguments(args);
    return connection.call(call, QDBus::Block, kCallTimeoutMs);
}

class BusRules : public RulesAccess {
public:
    BusRules(CommandEnv& env, std::unique_ptr<RulesConnection> bus) : env_(env), bus_(std::move(bus)) {}

    std::optional<LoadedRules> List() override {
        const std::optional<QDBusMessage> reply = Call("ListRules", {});
        if (!reply) return std::nullopt;
        std::optional<LoadedRules> listed;
        if (reply->arguments().size() == 1 && reply->arguments().front().userType() == QMetaType::QString)
            listed = ParseRulesJson(reply->arguments().front().toString().toStdString());
        if (!listed) Fail(env_, kUnreadableAnswer);
        return listed;
    }

    bool Add(const ProfileRule& rule) override {
        QVariantMap map{{QStringLiteral("app"), QString::fromStdString(rule.app)},
                        {QStringLiteral("profile"), rule.profile + 1}};
        if (!rule.executable.empty()) map.insert(QStringLiteral("exe"), QString::fromStdString(rule.executable));
        if (!rule.titleContains.empty())
            map.insert(QStringLiteral("title"), QString::fromStdString(rule.titleContains));
        return Call("AddRule", {map}).has_value();
    }

    bool Remove(int number) override { return Call("RemoveRule", {number}).has_value(); }

    bool SetFallback(const std::string& fallback) override {
        return Call("SetFallback", {QString::fromStdString(fallback)}).has_value();
    }

private:
    // The reply; nothing after one line saying why the call failed.
    std::optional<QDBusMessage> Call(const char* method, const QVariantList& arguments) {
        const QDBusMessage reply = Ask(bus_->Get(), kRulesInterface, method, arguments);
        if (reply.type() == QDBusMessage::ReplyMessage) return reply;
        const bool programsWords =
            reply.errorName().startsWith(kProgramErrorPrefix) || reply.errorName() == QLatin1String(kInvalidArgs);
        if (programsWords && !reply.errorMessage().isEmpty()) {
            Fail(env_, reply.errorMessage().toStdString());
        } else {
            Fail(env_, "The running Tessel program did not carry out the command (" + reply.errorName().toStdString() +
                           ": " + reply.errorMessage().toStdString() + ").");
        }
        return std::nullopt;
    }

    CommandEnv& env_;
    std::unique_ptr<RulesConnection> bus_;
};

// A string property of the rules' interface; empty when it cannot be read.
QString StringProperty(QDBusConnection& connection, const char* name) {
    const QDBusMessage reply =
        Ask(connection, kPropertiesInterface, "Get", {QString(kRulesInterface), QString(name)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    return reply.arguments().front().value<QDBusVariant>().variant().toString();
}

}  // namespace

std::unique_ptr<RulesAccess> OpenBusRules(CommandEnv& env) {
    std::unique_ptr<RulesConnection> bus = ConnectToProgram();
    if (!bus) return nullptr;
    return std::make_unique<BusRules>(env, std::move(bus));
}

std::optional<WatcherState> RunningWatcher(CommandEnv& env) {
    if (!env.useBus) return std::nullopt;
    std::unique_ptr<RulesConnection> bus = ConnectToProgram();
    if (!bus) return std::nullopt;
    return WatcherState{StringProperty(bus->Get(), "ActiveWatcher").toStdString(),
                        StringProperty(bus->Get(), "WatcherNote").toStdString()};
}

}  // namespace tessel::cli
