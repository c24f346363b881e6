/*
 * Serves the keyboard to SDK clients over local TCP and carries their changes to the keyboard
 * model. Bytes from a socket go through that client's Connection, which yields replies, written at
 * once, and commands, which Run applies. Colours and modes then wait in two paced senders, where
 * newer choices overtake older ones. Model signals flow back by marking the cached device stale
 * and starting a zero-delay timer, so several signals lead to one push. Everything shares device_,
 * which CurrentDevice rebuilds on demand and a change of presence discards.
 */
#include "service/openrgb_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QSysInfo>
#include <array>

#include "config/text_format.h"
#include "openrgb/sdk_server_settings.h"
#include "service/openrgb_modes.h"

namespace tessel {

namespace {

constexpr qint64 kReadChunk = 4096;  // bytes taken from a socket at a time
constexpr const char* kListenFailedText = "OPENRGB_SERVER_FAILED";

// Whether a send has ended for good: it reached the keyboard, or sending it again cannot help (no keyboard, a
// value the keyboard does not take). A refusal or a keyboard kept by another program is tried again.
bool SentOrPointless(const ServiceResult& result) {
    return result.Ok() || result.error == ServiceError::NoKeyboard || result.error == ServiceError::BadValue ||
           result.error == ServiceError::BadFile;
}

// The properties whose change means the device may look different now.
bool DescribesDevice(const QString& name) {
    // ActiveProfile counts because another profile can bring other lighting, and Present because
    // it decides whether there is a device at all.
    return name == QLatin1String("Present") || name == QLatin1String("ActiveProfile") ||
           name == QLatin1String("Effect") || name == QLatin1String("Brightness") || name == QLatin1String("Speed") ||
           name == QLatin1String("Colour") || name == QLatin1String("Busy");
}

}  // namespace

// The senders' callbacks hold a QPointer because the model may answer after this server is gone.
// Connections to the model are made before Announce, which reports the initial state, not yet
// listening.
OpenRgbServer::OpenRgbServer(KeyboardModel& model, SettingsStore* settings, std::filesystem::path layoutFile,
                             QObject* parent)
    : QObject(parent),
      model_(model),
      settings_(settings),
      leds_(KeyboardLeds(layoutFile)),
      present_(model.State().present),
      sender_([this](const std::vector<LedColour>& colours, PacedSender::Finished finished) {
          // Counted before the model is called, so that colour signals raised during the send are
          // recognised as the server's own by OnKeyColoursElsewhere.
          ++ownSends_;
          QPointer<OpenRgbServer> self(this);
          model_.SetKeyColours(colours, [self, finished](const ServiceResult& result) {
              if (self == nullptr) return;
              --self->ownSends_;
              finished(SentOrPointless(result));
          });
      }),
      modeSender_([this] { return pendingMode_.has_value(); },
                  [this](PacedSender::Finished finished) { SendMode(std::move(finished)); }, this) {
    // The first keyboard gets id 0. The counter moves on only when a keyboard is present, here or
    // on its return.
    if (present_) deviceId_ = nextDeviceId_++;
    identity_.hostName = QSysInfo::machineHostName().toStdString();
    pushTimer_.setSingleShot(true);
    connect(&pushTimer_, &QTimer::timeout, this, &OpenRgbServer::PushDevice);
    connect(&server_, &QTcpServer::newConnection, this, &OpenRgbServer::OnNewConnection);
    connect(&model_, &KeyboardModel::PropertiesChanged, this, &OpenRgbServer::OnModelChanged);
    connect(&model_, &KeyboardModel::LightingChanged, this, [this] {
        deviceStale_ = true;
        SchedulePush(openrgb::UpdateReason::Mode, false);
    });
    // Only marks the description stale: the model has read fresh lighting, and the next
    // CurrentDevice call picks it up without a push being scheduled.
    connect(&model_, &KeyboardModel::ActiveLightingRead, this, [this] { deviceStale_ = true; });
    connect(&model_, &KeyboardModel::KeyColoursChanged, this, &OpenRgbServer::OnKeyColoursElsewhere);
    connect(&model_, &KeyboardModel::KeyColoursPainted, this, &OpenRgbServer::OnKeyColoursElsewhere);
    model_.SetOpenRgbSwitch([this](bool on) { return Switch(on); });
    Announce();
}

OpenRgbServer::~OpenRgbServer() {
    // The model may be on its way out too (the server is its child in the program): it is told nothing more.
    model_.SetOpenRgbSwitch({});
    // Cut before the clients are dropped, so that no model signal reaches a handler during the
    // teardown.
    disconnect(&model_, nullptr, this, nullptr);
    server_.close();
    while (!clients_.empty()) Drop(clients_.begin()->first);
}

void OpenRgbServer::StartFromSettings() {
    if (settings_ == nullptr) return;
    const openrgb::ServerSettings stored = openrgb::ReadServerSettings(*settings_);
    if (!stored.enabled) return;
    std::string error;
    Listen(stored.port, &error);
}

// The choice is stored before listening is tried. Switching on while already listening succeeds
// without reading the port again, so a changed port takes effect only after a stop.
ServiceResult OpenRgbServer::Switch(bool on) {
    if (settings_ != nullptr) openrgb::WriteServerEnabled(*settings_, on);
    if (!on) {
        Close();
        return ServiceResult::Done();
    }
    if (Listening()) return ServiceResult::Done();
    const uint16_t port = settings_ != nullptr ? openrgb::ReadServerSettings(*settings_).port : openrgb::kDefaultPort;
    std::string error;
    if (Listen(port, &error)) return ServiceResult::Done();
    const TextSource* texts = model_.Services().texts;
    const std::string text = texts != nullptr ? texts->Text(kListenFailedText) : std::string(kListenFailedText);
    // The port fills the placeholder in the translated text and the reason follows it, as in "...:
    // port 6742 is OpenRGB's own".
    return ServiceResult::Failed(ServiceError::Refused, FormatWithString(text, std::to_string(port)) + ": " + error);
}

bool OpenRgbServer::Listen(uint16_t port, std::string* error) {
    // A running server is closed first, which drops its clients even if the new port then cannot
    // be opened.
    if (Listening()) Close();
    if (port == openrgb::kOpenRgbOwnPort) {
        if (error != nullptr) *error = "port 6742 is OpenRGB's own";
        return false;
    }
    // The loopback address only: the protocol has no authentication.
    const bool ok = server_.listen(QHostAddress(QHostAddress::LocalHost), port);
    if (!ok && error != nullptr) *error = server_.errorString().toStdString();
    Announce();
    return ok;
}

void OpenRgbServer::Close() {
    server_.close();
    while (!clients_.empty()) Drop(clients_.begin()->first);
    // Colours still waiting to be sent are discarded with the clients that asked for them.
    sender_.Clear();
    Announce();
}

// Port() is 0 while nothing is listening; the model is then told the port that would be used, from
// the settings or the default.
void OpenRgbServer::Announce() {
    uint16_t port = Port();
    if (port == 0) port = settings_ != nullptr ? openrgb::ReadServerSettings(*settings_).port : openrgb::kDefaultPort;
    model_.NoteOpenRgbServer(Listening(), port);
}

void OpenRgbServer::OnNewConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // With 16 clients served, the seventeenth is aborted before any handler is connected, so
        // it never enters the map.
        if (clients_.size() >= kOpenRgbMaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        clients_[socket] = std::make_unique<Client>(Client{openrgb::Connection(identity_)});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    }
}

// May be called twice for one socket, since aborting can itself signal a disconnect. The entry is
// erased and the handlers are cut before the abort, so a second call finds nothing. Deletion is
// deferred because the call can come from the socket's own signal.
void OpenRgbServer::Drop(QTcpSocket* socket) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) return;
    clients_.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void OpenRgbServer::OnReadable(QTcpSocket* socket) {
    std::array<char, kReadChunk> buffer{};
    // Membership is checked before the socket is touched, as handling an earlier chunk can have
    // dropped this client.
    while (clients_.count(socket) != 0 && socket->bytesAvailable() > 0) {
        const qint64 read = socket->read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (read <= 0) break;
        std::vector<uint8_t> replies;
        std::vector<openrgb::Command> commands;
        // Fetched for each chunk, because commands from the previous one may have changed the
        // device. The call also refreshes device_, which Run works on.
        const openrgb::SdkDevice* device = CurrentDevice();
        const auto bytes =
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<std::size_t>(read));
        const auto outcome = clients_.at(socket)->connection.Receive(bytes, device, replies, commands);
        // Replies are written before the commands run, so they precede any push those commands
        // cause.
        if (!replies.empty())
            socket->write(reinterpret_cast<const char*>(replies.data()), static_cast<qint64>(replies.size()));
        Run(commands);
        // Running a command can push to this same client and drop it for unread data; its map
        // entry must not be used after that.
        if (clients_.count(socket) == 0) return;
        // Checked last, so commands decoded before a protocol error are still carried out.
        if (outcome == openrgb::Connection::Outcome::Close || socket->bytesToWrite() > kOpenRgbMaxUnreadBytes) {
            Drop(socket);
            return;
        }
    }
}

// Reaches every client, whereas Push picks those that acknowledge. Slow sockets are gathered and
// dropped after the loop, because Drop erases from the map being walked.
void OpenRgbServer::Broadcast(const std::vector<uint8_t>& packet) {
    std::vector<QTcpSocket*> slow;
    for (const auto& [socket, client] : clients_) {
        socket->write(reinterpret_cast<const char*>(packet.data()), static_cast<qint64>(packet.size()));
        if (socket->bytesToWrite() > kOpenRgbMaxUnreadBytes) slow.push_back(socket);
    }
    for (QTcpSocket* socket : slow) Drop(socket);
}

void OpenRgbServer::OnModelChanged(const QStringList& names) {
    bool describes = false;
    for (const QString& name : names) describes = describes || DescribesDevice(name);
    if (describes) deviceStale_ = true;
    const bool present = model_.State().present;
    // Presence is unchanged, so a changed property only refreshes the description. While the
    // keyboard is away nothing is pushed.
    if (present == present_) {
        if (describes && present) SchedulePush(openrgb::UpdateReason::Mode, false);
        return;
    }
    present_ = present;
    // Everything tied to the previous keyboard goes: its description, waiting colours and mode,
    // and any planned push. Stopping the mode sender also makes it ignore the answer to a send
    // still under way.
    device_.reset();
    sender_.Clear();
    pendingMode_.reset();
    modeSender_.Stop();
    pushReason_.reset();
    pushTimer_.stop();
    // The keyboard that comes back is a new device to clients of version 6: ids are never used twice.
    if (present) deviceId_ = nextDeviceId_++;
    // A client drops its devices and asks again: the count is now 1, or 0.
    Broadcast(openrgb::DeviceListUpdatedPacket());
}

// The pointer refers to device_ and holds until the next rebuild or change of presence, so callers
// use it at once and do not keep it.
const openrgb::SdkDevice* OpenRgbServer::CurrentDevice() {
    if (!model_.State().present) return nullptr;
    // The device is described from the lighting the model read last; until it has read any, and while it
    // cannot be read, the last description stands.
    const ActiveLighting* lighting = model_.Lighting();
    if ((deviceStale_ || !device_) && lighting != nullptr) {
        openrgb::SdkDevice device =
            DescribeKeyboard(leds_, ModesOf(lighting->lighting, model_.Services().effectName), lighting->keyColours);
        device.id = deviceId_;
        // A description that fails the check is not taken over. The old one stays and the stale
        // mark remains, so the next call tries again.
        if (openrgb::IsConsistent(device)) {
            device_ = std::move(device);
            deviceStale_ = false;
        }
    }
    return device_ ? &*device_ : nullptr;
}

void OpenRgbServer::Run(const std::vector<openrgb::Command>& commands) {
    for (const openrgb::Command& command : commands) {
        // Checked for each command, because carrying one out can make the model report the
        // keyboard gone, which empties device_.
        if (!device_) return;
        switch (command.kind) {
            case openrgb::Command::Kind::SetColours: SetColours(command); break;
            case openrgb::Command::Kind::SetCustomMode:
                if (const auto index = CustomModeIndex(device_->modes))
                    SetMode(device_->modes[*index], openrgb::UpdateReason::Mode);
                break;
            case openrgb::Command::Kind::UpdateMode: SetMode(command.mode, openrgb::UpdateReason::Mode); break;
            case openrgb::Command::Kind::SaveMode: SetMode(command.mode, openrgb::UpdateReason::Save); break;
        }
    }
}

// The cached device is updated straight away, so the push shows the new colours before the
// keyboard has them. Clients address LEDs by position in the device, while the model wants the
// keyboard's LED number, which is kept in the LED's value. Positions past the end are ignored.
void OpenRgbServer::SetColours(const openrgb::Command& command) {
    std::vector<LedColour> colours;
    for (const auto& [index, colour] : command.colours) {
        if (index >= device_->leds.size()) continue;
        device_->colours[index] = colour;
        colours.push_back({static_cast<int>(device_->leds[index].value), colour, 0});
    }
    sender_.Put(colours);
    Push(openrgb::SignalUpdatePacket(*device_, openrgb::UpdateReason::Leds));
}

// Modes are coalesced as colours are: the latest a client chose is written, paced.
void OpenRgbServer::SetMode(const openrgb::SdkMode& mode, openrgb::UpdateReason reason) {
    // Holds a copy, since the mode may come from device_, which can be rebuilt before the send. If
    // brightness 1, 2 and 3 arrive during one wait, only 3 is written.
    pendingMode_ = PendingMode{mode, reason};
    modeSender_.Schedule();
}

// Requires a pending mode, which the sender checks just before calling. The slot is emptied before
// the model is called, so anything found in it afterwards is a newer choice.
void OpenRgbServer::SendMode(PacedSender::Finished finished) {
    const PendingMode sent = *pendingMode_;
    pendingMode_.reset();
    LightingOptions options;
    options.request = RequestOfMode(sent.mode);
    QPointer<OpenRgbServer> self(this);
    model_.SetLighting(options, [self, sent, finished](const ServiceResult& result) {
        if (self == nullptr) return;
        const bool done = SentOrPointless(result);
        // A mode the keyboard did not take is written again, unless a newer one waits.
        if (!done && !self->pendingMode_) self->pendingMode_ = sent;
        self->deviceStale_ = true;
        // Pushed even when the keyboard refused: the client learns what the device holds.
        self->SchedulePush(sent.reason, true);
        // Comes last: it makes the sender look for waiting work at once, so a mode to be retried
        // must already be back in its slot.
        finished(done);
    });
}

// Key colours painted in the window or set over the bus: the device's colours are read again and pushed. The
// server's own sends were pushed as the client asked for them.
void OpenRgbServer::OnKeyColoursElsewhere(int profile) {
    // Colours painted into a profile that is not active do not change what the device shows.
    if (ownSends_ > 0 || profile != model_.State().activeProfile) return;
    deviceStale_ = true;
    SchedulePush(openrgb::UpdateReason::Leds, false);
}

// Lets SchedulePush and PushDevice skip their work when no connected client takes pushes.
bool OpenRgbServer::AnyPushed() const {
    for (const auto& [socket, client] : clients_)
        if (client->connection.Acknowledges()) return true;
    return false;
}

void OpenRgbServer::Push(const std::vector<uint8_t>& packet) {
    std::vector<QTcpSocket*> slow;
    for (const auto& [socket, client] : clients_) {
        if (!client->connection.Acknowledges()) continue;
        socket->write(reinterpret_cast<const char*>(packet.data()), static_cast<qint64>(packet.size()));
        if (socket->bytesToWrite() > kOpenRgbMaxUnreadBytes) slow.push_back(socket);
    }
    for (QTcpSocket* socket : slow) Drop(socket);
}

void OpenRgbServer::SchedulePush(openrgb::UpdateReason reason, bool replace) {
    if (!AnyPushed()) return;
    // A general reason does not displace one already waiting: after a client's Save, a later Mode
    // signal with replace false leaves Save in place.
    if (replace || !pushReason_) pushReason_ = reason;
    // A zero delay fires once control returns to the event loop, after the signals of the current
    // change have been handled.
    if (!pushTimer_.isActive()) pushTimer_.start(0);
}

void OpenRgbServer::PushDevice() {
    // Taken and cleared first, so a change that arrives during the push can schedule another.
    // Clients may have left since the timer started, hence the second check.
    const std::optional<openrgb::UpdateReason> reason = pushReason_;
    pushReason_.reset();
    if (!reason || !AnyPushed()) return;
    if (const openrgb::SdkDevice* device = CurrentDevice()) Push(openrgb::SignalUpdatePacket(*device, *reason));
}

}  // namespace tessel
