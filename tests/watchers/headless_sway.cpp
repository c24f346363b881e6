/*
 * Runs sway without a screen in a temporary runtime folder and starts Wayland clients in it. Start
 * has to succeed first: it fills in the runtime folder and the two socket paths that ClientCommand
 * passes to each program started by Launch, Message or WaitForWindow. Under root, sway and its
 * clients all run as nobody. Sway and the launched clients stay until the destructor.
 */
#include "tests/watchers/headless_sway.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::test {

namespace {

// How long sway and its clients get to come up.
constexpr int kStartMs = 10000;
constexpr int kPollMs = 50;

bool AsRoot() { return geteuid() == 0; }

// The account sway runs as under root.
const passwd* Nobody() { return getpwnam("nobody"); }

}  // namespace

HeadlessSway::HeadlessSway() = default;

HeadlessSway::~HeadlessSway() {
    // Clients end before the compositor they are connected to. Sway is first asked to quit and
    // gets 3 seconds to do so before it is killed.
    for (auto& client : clients_) {
        client->kill();
        client->waitForFinished(2000);
    }
    if (sway_) {
        sway_->terminate();
        if (!sway_->waitForFinished(3000)) {
            sway_->kill();
            sway_->waitForFinished(2000);
        }
    }
}

// Builds a command line whose first word is the program to start. Under root setpriv changes the
// account, then env -i clears the environment, so the variables of the session running the tests,
// such as its own WAYLAND_DISPLAY, cannot lead a client to another compositor.
QStringList HeadlessSway::ClientCommand(const QString& program, const QStringList& arguments) const {
    QStringList command;
    if (AsRoot()) {
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                << QStringLiteral("--clear-groups");
    }
    command << QStringLiteral("env") << QStringLiteral("-i") << QStringLiteral("PATH=/usr/bin:/bin")
            << QStringLiteral("XDG_RUNTIME_DIR=") + QString::fromStdString(runtime_)
            << QStringLiteral("WAYLAND_DISPLAY=") + QString::fromStdString(waylandSocket_)
            << QStringLiteral("SWAYSOCK=") + QString::fromStdString(swaySocket_) << program << arguments;
    return command;
}

bool HeadlessSway::Start(std::string* why) {
    if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) {
        *why = "sway is not installed (Debian package sway)";
        return false;
    }
    if (AsRoot() && (Nobody() == nullptr || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())) {
        *why = "sway refuses root, and there is no account nobody or no setpriv to run it as another";
        return false;
    }
    runtime_ = folder_.File("runtime");
    std::filesystem::create_directories(runtime_);
    // Root created the folder, so without the change of owner sway, running as nobody, could not
    // make its sockets in it.
    if (AsRoot() && chown(runtime_.c_str(), Nobody()->pw_uid, Nobody()->pw_gid) != 0) {
        *why = "cannot hand the runtime folder to nobody";
        return false;
    }
    chmod(runtime_.c_str(), 0700);
    const std::string config = folder_.File("sway.conf");
    WriteText(config, "output HEADLESS-1 resolution 1024x768\n");
    // The file still belongs to root, so nobody needs the read permission for others.
    chmod(config.c_str(), 0644);

    QStringList command;
    if (AsRoot()) {
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                << QStringLiteral("--clear-groups");
    }
    command << QStringLiteral("env") << QStringLiteral("-i") << QStringLiteral("PATH=/usr/bin:/bin")
            << QStringLiteral("XDG_RUNTIME_DIR=") + QString::fromStdString(runtime_)
            << QStringLiteral("WLR_BACKENDS=headless") << QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1")
            << QStringLiteral("WLR_RENDERER=pixman") << QStringLiteral("sway") << QStringLiteral("-c")
            << QString::fromStdString(config);
    sway_ = std::make_unique<QProcess>();
    sway_->setStandardOutputFile(QString::fromStdString(folder_.File("sway.log")));
    // Both streams share one log. Appending keeps the errors from overwriting what was written
    // through the other stream.
    sway_->setStandardErrorFile(QString::fromStdString(folder_.File("sway.log")), QIODevice::Append);
    sway_->start(command.first(), command.mid(1));
    // This tells only that the first program of the command, setpriv or env, has started. Whether
    // sway came up shows in its sockets below.
    if (!sway_->waitForStarted(kStartMs)) {
        *why = "sway did not start";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Sway picks the socket names itself, so the folder is searched until both have appeared.
    while (clock.elapsed() < kStartMs && (waylandSocket_.empty() || swaySocket_.empty())) {
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
            const std::string name = entry.path().filename().string();
            // Leaves out the lock file beside the Wayland socket: wayland-1.lock has the same
            // prefix as wayland-1 but is a plain file.
            if (!entry.is_socket()) continue;
            if (name.starts_with("wayland-")) waylandSocket_ = entry.path().string();
            if (name.starts_with("sway-ipc.")) swaySocket_ = entry.path().string();
        }
        if (sway_->state() != QProcess::Running) break;
        QThread::msleep(kPollMs);
    }
    if (waylandSocket_.empty() || swaySocket_.empty()) {
        *why = "sway did not open its sockets: " + ReadText(folder_.File("sway.log"));
        return false;
    }
    return true;
}

// True means the process has started, not that its window is open; WaitForWindow tells that.
bool HeadlessSway::Launch(const QString& program) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    const QStringList command = ClientCommand(program, {});
    auto client = std::make_unique<QProcess>();
    client->setStandardOutputFile(QProcess::nullDevice());
    client->setStandardErrorFile(QProcess::nullDevice());
    client->start(command.first(), command.mid(1));
    if (!client->waitForStarted(kStartMs)) return false;
    clients_.push_back(std::move(client));
    return true;
}

bool HeadlessSway::Message(const QStringList& arguments) {
    const QStringList command = ClientCommand(QStringLiteral("swaymsg"), arguments);
    QProcess swaymsg;
    swaymsg.start(command.first(), command.mid(1));
    // The exit code counts only after a normal exit, so a crash or a timeout is a failure as well.
    return swaymsg.waitForFinished(kStartMs) && swaymsg.exitStatus() == QProcess::NormalExit &&
           swaymsg.exitCode() == 0;
}

// Searches the text of sway's window tree, so the match depends on the single space after the
// colon. The closing quote makes it the whole id: "foot" does not match "footclient". The deadline
// is checked between rounds, so a last swaymsg that hangs can add another 10 seconds.
bool HeadlessSway::WaitForWindow(const QString& appId) {
    QElapsedTimer clock;
    clock.start();
    const QStringList command = ClientCommand(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    while (clock.elapsed() < kStartMs) {
        QProcess swaymsg;
        swaymsg.start(command.first(), command.mid(1));
        if (swaymsg.waitForFinished(kStartMs) &&
            swaymsg.readAllStandardOutput().contains(("\"app_id\": \"" + appId + "\"").toUtf8())) {
            return true;
        }
        QThread::msleep(kPollMs);
    }
    return false;
}

}  // namespace tessel::test
