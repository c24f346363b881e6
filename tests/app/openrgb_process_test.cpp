// The program as a separate process with its OpenRGB SDK server switched on in the settings file: a TCP client
// finds the simulated keyboard as one device, and is told when the keyboard is unplugged (no device) and
// plugged in again (one device, described again). Runs on a private session bus so that the user's own is never
// touched; skipped when dbus-daemon is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "tests/support/private_bus.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

const QString kProgram = QStringLiteral(TESSEL_OUTPUT_DIR "/tessel");

// A client of the protocol: packets are "ORGB", device index, packet id and payload size (u32, little-endian).
class SdkClient {
public:
    bool Connect(uint16_t port) {
        return test::WaitForProgram([&] {
            if (socket_.state() == QAbstractSocket::ConnectedState) return true;
            socket_.abort();
            socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
            return socket_.waitForConnected(200);
        });
    }
    void Send(uint32_t id, const QByteArray& payload = {}) {
        QByteArray packet("ORGB");
        for (uint32_t v : {0u, id, static_cast<uint32_t>(payload.size())})
            for (int i = 0; i < 4; ++i) packet.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        socket_.write(packet + payload);
        socket_.flush();
    }
    static uint32_t U32(const QByteArray& b, int at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
        return v;
    }
    // The next packet's id and payload.
    std::optional<std::pair<uint32_t, QByteArray>> Next() {
        if (!test::WaitForProgram([&] {
                buffer_ += socket_.readAll();
                return buffer_.size() >= 16 && buffer_.size() >= 16 + static_cast<qsizetype>(U32(buffer_, 12));
            },
            10s))
            return std::nullopt;
        const uint32_t id = U32(buffer_, 8);
        const auto size = static_cast<qsizetype>(U32(buffer_, 12));
        QByteArray payload = buffer_.mid(16, size);
        buffer_.remove(0, 16 + size);
        return std::make_pair(id, payload);
    }
    // The device count; a device-list notice that comes first is passed over (the keyboard arriving while the
    // client connects).
    std::optional<uint32_t> Count() {
        Send(0);
        auto reply = Next();
        while (reply && reply->first == 100) reply = Next();
        if (!reply || reply->first != 0 || reply->second.size() != 4) return std::nullopt;
        return U32(reply->second, 0);
    }
    // Drops what has arrived and is still on its way within a short while.
    void Drain() {
        test::WaitForProgram([] { return false; }, 500ms);
        socket_.readAll();
        buffer_.clear();
    }

private:
    QTcpSocket socket_;
    QByteArray buffer_;
};

TEST(OpenRgbProcess, AClientIsToldWhenTheKeyboardIsUnpluggedAndPluggedIn) {
    QString why;
    const QString address = test::PrivateBusAddress(&why);
    if (address.isEmpty()) GTEST_SKIP() << why.toStdString();
    test::TempFolder folder;
    const std::filesystem::path runtime = folder.Path() / "run";
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const uint16_t port = probe.serverPort();
    probe.close();
    // The server switched on, on a free port, as the window's menu or tesselctl openrgb on leaves it.
    std::filesystem::create_directories(folder.Path() / "config" / "Morvane");
    char settings[128];
    std::snprintf(settings, sizeof settings, "[Software\\Morvane]\nOpenRgbServer=dword:00000001\nOpenRgbPort=dword:%08x\n",
                  static_cast<unsigned>(port));
    std::ofstream(folder.Path() / "config" / "Morvane" / "settings.ini") << settings;
    const std::filesystem::path plug = folder.Path() / "plugged";
    std::ofstream(plug) << "1";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(folder.Path().string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((folder.Path() / "config").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString((folder.Path() / "state").string()));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((folder.Path() / "data").string()));
    env.insert(QStringLiteral("TESSEL_SIM_STATE"), QString::fromStdString((folder.Path() / "sim.state").string()));
    env.insert(QStringLiteral("TESSEL_SIM_PLUG_FILE"), QString::fromStdString(plug.string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    QProcess program;
    // Ends the program however the test ends.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> ender(&program, [](QProcess* p) {
        p->terminate();
        if (!p->waitForFinished(20000)) p->kill();
        p->waitForFinished();
    });
    program.setProcessEnvironment(env);
    program.start(kProgram, {QStringLiteral("--simulate"), QStringLiteral("/Start")});
    ASSERT_TRUE(program.waitForStarted());

    SdkClient client;
    ASSERT_TRUE(client.Connect(port)) << program.readAllStandardError().toStdString();
    QByteArray version(4, '\0');
    version[0] = 5;
    client.Send(40, version);
    auto agreed = client.Next();
    while (agreed && agreed->first == 100) agreed = client.Next();
    ASSERT_TRUE(agreed);
    EXPECT_EQ(agreed->first, 40u);
    EXPECT_TRUE(test::WaitForProgram([&] { return client.Count() == 1u; })) << "the keyboard is served";
    client.Drain();

    std::filesystem::remove(plug);
    auto told = client.Next();
    ASSERT_TRUE(told) << "told of the unplugged keyboard";
    EXPECT_EQ(told->first, 100u);
    EXPECT_EQ(client.Count(), 0u);

    std::ofstream(plug) << "1";
    told = client.Next();
    ASSERT_TRUE(told) << "told of the keyboard plugged in";
    EXPECT_EQ(told->first, 100u);
    EXPECT_EQ(client.Count(), 1u);
    client.Send(1, version);
    const auto data = client.Next();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->first, 1u);
    EXPECT_EQ(SdkClient::U32(data->second, 0), static_cast<uint32_t>(data->second.size()));
}

}  // namespace
}  // namespace tessel
