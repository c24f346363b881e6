// The per-application rules through the running Tessel program, over its session-bus interface
// org.tessel.Tessel1.Rules (docs/dbus/org.tessel.Tessel1.Rules.xml): the program changes its settings file and
// follows the changed rules at once.
#include <QDBusMessage>
#include <QVariantMap>

#include "base/bus_names.h"
#include "cli/bus/program_bus.h"
#include "cli/rules_access.h"

namespace tessel::cli {

namespace {

// The rules' methods only read and write the settings file.
constexpr int kRulesCallTimeoutMs = 20000;
// A connection of its own, apart from the keyboard commands' one, which info holds at the same time.
constexpr const char* kRulesConnectionName = "tesselctl-rules";
constexpr const char* kUnreadableAnswer = "The running Tessel program gave an answer tesselctl cannot read.";

class BusRules : public RulesAccess {
public:
    BusRules(CommandEnv& env, std::unique_ptr<ProgramBus> bus) : env_(env), bus_(std::move(bus)) {}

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
        const QDBusMessage reply = bus_->Call(kRulesBusInterface, method, arguments, kRulesCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) return reply;
        Fail(env_, CallFailureText(reply, true));
        return std::nullopt;
    }

    CommandEnv& env_;
    std::unique_ptr<ProgramBus> bus_;
};

// A string property of the rules' interface; empty when it cannot be read.
QString StringProperty(ProgramBus& bus, const char* name) {
    return bus.Property(kRulesBusInterface, name, kRulesCallTimeoutMs).value_or(QVariant()).toString();
}

}  // namespace

std::unique_ptr<RulesAccess> OpenBusRules(CommandEnv& env) {
    std::unique_ptr<ProgramBus> bus = ConnectToProgram(kRulesConnectionName);
    if (!bus) return nullptr;
    return std::make_unique<BusRules>(env, std::move(bus));
}

std::optional<WatcherState> RunningWatcher(CommandEnv& env) {
    if (!env.useBus) return std::nullopt;
    std::unique_ptr<ProgramBus> bus = ConnectToProgram(kRulesConnectionName);
    if (!bus) return std::nullopt;
    return WatcherState{StringProperty(*bus, "ActiveWatcher").toStdString(),
                        StringProperty(*bus, "WatcherNote").toStdString()};
}

}  // namespace tessel::cli
