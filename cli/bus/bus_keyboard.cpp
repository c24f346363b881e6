// The keyboard through the running Tessel program, over its session-bus interface org.tessel.Tessel1.Keyboard
// (docs/dbus/org.tessel.Tessel1.Keyboard.xml): tesselctl asks, the program talks to the keyboard and answers
// with the same records tesselctl reads itself otherwise.
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#include <clocale>
#include <fstream>
#include <iterator>

#include "base/bus_names.h"
#include "cli/bus/program_bus.h"
#include "cli/keyboard_access.h"
#include "cli/light_mode_names.h"
#include "cli/restore_safety.h"
#include "cli/temporary_file.h"
#include "device/report_trace.h"

namespace tessel::cli {

namespace {

// How long a call may take: a restore saves the keyboard's configuration, then sends keys and macros, which
// takes seconds; a program that has not answered after this is taken to be stuck.
constexpr int kKeyboardCallTimeoutMs = 120000;
constexpr const char* kKeyboardConnectionName = "tesselctl";

class BusKeyboard : public KeyboardAccess {
public:
    // With --trace, the program records the exchanges it makes for this command; they are added to the trace
    // file when the command is done.
    BusKeyboard(CommandEnv& env, std::unique_ptr<ProgramBus> bus) : env_(env), bus_(std::move(bus)) {
        if (env_.trace != nullptr) bus_->Call(kBusInterface, "BeginTrace", {}, kKeyboardCallTimeoutMs);
    }
    ~BusKeyboard() override {
        if (env_.trace == nullptr) return;
        const QDBusMessage reply = bus_->Call(kBusInterface, "EndTrace", {}, kKeyboardCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            env_.trace->Append(reply.arguments().front().toString().toStdString());
    }

    std::optional<KeyboardStatus> Status() override {
        const std::optional<QString> json = CallForText("Info", {});
        if (!json) return std::nullopt;
        std::optional<KeyboardStatus> status = KeyboardStatusFromJson(json->toStdString());
        if (!status) Fail(env_, kUnreadableAnswer);
        return status;
    }

    std::optional<int> ActiveProfile() override {
        const std::optional<QVariant> active = Property("ActiveProfile");
        if (!active) return std::nullopt;
        bool ok = false;
        const int profile = active->toInt(&ok);
        if (ok && profile >= 0) return profile;
        Fail(env_, "The keyboard did not tell its active profile.");
        return std::nullopt;
    }

    bool SelectProfile(int profile) override { return Call("SelectProfile", {profile}).has_value(); }

    std::optional<LightingStatus> Light(std::optional<int> wanted, const LightChanges& asked) override {
        std::optional<int> profile = wanted;
        if (!profile) profile = ActiveProfile();
        if (!profile) return std::nullopt;
        // The program keeps its user modes in the same per-user files, so their names are read here.
        LightChanges changes = asked;
        if (!ResolveModeName(env_, *profile, changes)) return std::nullopt;
        if (changes.Any() && !Call("SetLighting", {QVariant::fromValue(LightingOptions(*profile, changes))}))
            return std::nullopt;
        const std::optional<QString> json = CallForText("Lighting", {*profile});
        if (!json) return std::nullopt;
        std::optional<LightingStatus> status = LightingStatusFromJson(json->toStdString());
        if (!status) Fail(env_, kUnreadableAnswer);
        return status;
    }

    bool Backup(const std::string& file) override { return Call("Backup", {AbsolutePath(file)}).has_value(); }

    std::optional<std::filesystem::path> Restore(const std::string& file, const std::vector<uint8_t>&) override {
        if (!Call("Restore", {AbsolutePath(file)})) return std::nullopt;
        // The program keeps what the keyboard held where tesselctl would: the user's state folder.
        return env_.stateFolder / kBeforeRestoreFile;
    }

    std::optional<std::vector<uint8_t>> Configuration() override {
        const TemporaryFile file("keyboard", ".fwc");
        if (file.Path().empty()) {
            Fail(env_, "A temporary file for the keyboard's configuration could not be made.");
            return std::nullopt;
        }
        if (!Backup(file.Path().string())) return std::nullopt;
        std::ifstream in(file.Path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) return bytes;
        Fail(env_, "The keyboard's configuration could not be read back from " + file.Path().string() + ".");
        return std::nullopt;
    }

private:
    static constexpr const char* kUnreadableAnswer = "The running Tessel program gave an answer tesselctl cannot read.";

    static QString AbsolutePath(const std::string& file) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(file, error);
        return QString::fromStdString(error ? file : path.lexically_normal().string());
    }

    // The options SetLighting takes, for the changes asked for.
    static QVariantMap LightingOptions(int profile, const LightChanges& c) {
        QVariantMap options{{QStringLiteral("profile"), profile}};
        if (!c.effect.empty()) options.insert(QStringLiteral("effect"), QString::fromStdString(c.effect));
        if (c.brightness) options.insert(QStringLiteral("brightness"), *c.brightness);
        if (c.speed) options.insert(QStringLiteral("speed"), *c.speed);
        if (!c.direction.empty()) options.insert(QStringLiteral("direction"), QString::fromStdString(c.direction));
        if (!c.colour.empty()) {
            const std::string rgb = c.colour.front() == '#' ? c.colour.substr(1) : c.colour;
            options.insert(QStringLiteral("colour"), QString::fromStdString(rgb));
        }
        if (c.preset) options.insert(QStringLiteral("preset"), *c.preset);
        if (c.mode) options.insert(QStringLiteral("mode"), *c.mode);
        return options;
    }

    // The reply; nothing after one line saying why the call failed.
    std::optional<QDBusMessage> Call(const char* method, const QVariantList& arguments,
                                     const char* interface = kBusInterface) {
        const QDBusMessage reply = bus_->Call(interface, method, arguments, kKeyboardCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) return reply;
        Fail(env_, CallFailureText(reply));
        return std::nullopt;
    }

    std::optional<QString> CallForText(const char* method, const QVariantList& arguments) {
        const std::optional<QDBusMessage> reply = Call(method, arguments);
        if (!reply) return std::nullopt;
        if (reply->arguments().size() == 1 && reply->arguments().front().userType() == QMetaType::QString)
            return reply->arguments().front().toString();
        Fail(env_, kUnreadableAnswer);
        return std::nullopt;
    }

    std::optional<QVariant> Property(const char* name) {
        const std::optional<QDBusMessage> reply =
            Call("Get", {QString(kBusInterface), QString(name)}, kPropertiesBusInterface);
        if (!reply) return std::nullopt;
        if (reply->arguments().size() == 1) return reply->arguments().front().value<QDBusVariant>().variant();
        Fail(env_, kUnreadableAnswer);
        return std::nullopt;
    }

    CommandEnv& env_;
    std::unique_ptr<ProgramBus> bus_;
};

// Qt's own messages are not shown: tesselctl says what went wrong in one line of its own, and the bus library's
// thread may still warn about a message it dispatches while the process ends.
void QuietQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

std::shared_ptr<void> PrepareBus(int& argc, char** argv) {
    // Qt takes the user's locale for the C library when it makes the application object; tesselctl keeps the
    // one it started with, so its output does not change with it.
    const std::string startLocale = std::setlocale(LC_ALL, nullptr);
    auto application = std::make_shared<QCoreApplication>(argc, argv);
    std::setlocale(LC_ALL, startLocale.c_str());
    qInstallMessageHandler(QuietQtMessage);
    EndWithTheBusThread();
    return application;
}

std::unique_ptr<KeyboardAccess> OpenBusKeyboard(CommandEnv& env) {
    std::unique_ptr<ProgramBus> bus = ConnectToProgram(kKeyboardConnectionName);
    if (!bus) return nullptr;
    return std::make_unique<BusKeyboard>(env, std::move(bus));
}

}  // namespace tessel::cli
