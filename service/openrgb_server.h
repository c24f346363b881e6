// The OpenRGB SDK server of the running program: listens on 127.0.0.1 only, serves the keyboard as one device
// while it is present (none while it is away, and every client is told when it comes or goes), and carries
// the clients' changes out through the keyboard model, the same way the window's lighting panel does. Each
// client has its own connection state; a client that breaks the protocol or stops reading is dropped alone.
// Clients of version 6 are pushed every change of the device, theirs, other clients' and the window's alike.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/settings_store.h"
#include "openrgb/sdk_connection.h"
#include "service/key_colour_sender.h"
#include "service/keyboard_model.h"
#include "service/openrgb_keyboard.h"
#include "service/paced_sender.h"

namespace tessel {

// Clients served at once; a further one is closed at once.
inline constexpr std::size_t kOpenRgbMaxClients = 16;
// Reply bytes a client may leave unread before it is dropped (a device description is about 4 KiB).
inline constexpr qint64 kOpenRgbMaxUnreadBytes = 256 * 1024;

class OpenRgbServer : public QObject {
    Q_OBJECT
public:
    // settings may be null (tests): the switch then changes nothing stored. layoutFile: the main skin's layout
    // file, which places the keys. The server registers itself as the model's OpenRGB switch.
    OpenRgbServer(KeyboardModel& model, SettingsStore* settings, std::filesystem::path layoutFile,
                  QObject* parent = nullptr);
    ~OpenRgbServer() override;

    // Listens when the stored settings say so.
    void StartFromSettings();
    // Stores the choice and listens or stops; a port that cannot be listened on is a refusal with the
    // program's message (the choice stays stored, so the next start tries again).
    ServiceResult Switch(bool on);
    // Listens on 127.0.0.1:port (0: a free port, for tests); false with the reason in error.
    bool Listen(uint16_t port, std::string* error);
    void Close();

    bool Listening() const { return server_.isListening(); }
    uint16_t Port() const { return server_.isListening() ? server_.serverPort() : 0; }
    std::size_t ClientCount() const { return clients_.size(); }
    // The id the device has now for clients of version 6; a keyboard that comes back gets the next one.
    uint32_t DeviceId() const { return deviceId_; }
    const KeyColourSender& Sender() const { return sender_; }
    const PacedSender& ModeSender() const { return modeSender_; }

private:
    struct Client {
        openrgb::Connection connection;
    };

    void OnNewConnection();
    void OnReadable(QTcpSocket* socket);
    void Drop(QTcpSocket* socket);
    void OnModelChanged(const QStringList& names);
    void Broadcast(const std::vector<uint8_t>& packet);
    void Run(const std::vector<openrgb::Command>& commands);
    void SetColours(const openrgb::Command& command);
    void SetMode(const openrgb::SdkMode& mode, openrgb::UpdateReason reason);
    void SendMode(PacedSender::Finished finished);
    void OnKeyColoursElsewhere(int profile);
    // Sends packet to the clients that are pushed changes (version 6).
    void Push(const std::vector<uint8_t>& packet);
    // The whole device is pushed once the current change is done (the model tells of one change in several
    // signals); a reason asked for by a client's own change replaces the general one.
    void SchedulePush(openrgb::UpdateReason reason, bool replace);
    void PushDevice();
    bool AnyPushed() const;
    // The device as it stands; read again from the keyboard after a change. Null while the keyboard is away.
    const openrgb::SdkDevice* CurrentDevice();
    void Announce();

    KeyboardModel& model_;
    SettingsStore* settings_;
    std::vector<KeyboardLed> leds_;
    QTcpServer server_;
    std::map<QTcpSocket*, std::unique_ptr<Client>> clients_;
    std::optional<openrgb::SdkDevice> device_;
    bool deviceStale_ = true;
    bool present_ = false;
    uint32_t deviceId_ = 0;
    uint32_t nextDeviceId_ = 0;
    openrgb::ServerIdentity identity_;
    std::optional<openrgb::UpdateReason> pushReason_;
    QTimer pushTimer_;
    int ownSends_ = 0;  // clients' colours on their way through the model
    KeyColourSender sender_;
    struct PendingMode {
        openrgb::SdkMode mode;
        openrgb::UpdateReason reason;
    };
    std::optional<PendingMode> pendingMode_;  // the latest mode a client chose, not yet sent
    PacedSender modeSender_;
};

}  // namespace tessel
