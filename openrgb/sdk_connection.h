// One client's connection to the SDK server, without the socket: the bytes it sends go in, the replies it is
// owed and the changes it asks of the device come out. Each connection keeps its own protocol version. It
// holds at most one packet's bytes, the payload bounded by kMaxPayload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "openrgb/sdk_device.h"
#include "openrgb/sdk_protocol.h"

namespace tessel::openrgb {

// A change a client asked of the device, checked against it.
struct Command {
    enum class Kind { SetColours, SetCustomMode, UpdateMode, SaveMode };
    Kind kind = Kind::SetColours;
    std::vector<std::pair<uint32_t, SdkColour>> colours;  // SetColours: LED index and its colour
    int32_t modeIndex = 0;                                // UpdateMode, SaveMode: the mode to make active
    SdkMode mode;  // the device's mode with the speed, brightness, direction, colour mode and colours asked for
};

// What the server tells a client of version 6 about itself.
struct ServerIdentity {
    std::string name = "Tessel";
    std::string hostName;
};

class Connection {
public:
    enum class Outcome { Open, Close };

    explicit Connection(ServerIdentity identity = {}) : identity_(std::move(identity)) {}

    // Takes the bytes received; appends whole reply packets to replies and the changes asked for to commands.
    // device is the device served now, null while there is none; a client of version 6 names it by its id, an
    // older one by index 0. Close for a wrong magic byte or a payload over
    // kMaxPayload: the stream cannot be trusted after either, and the client will connect again.
    Outcome Receive(std::span<const uint8_t> bytes, const SdkDevice* device, std::vector<uint8_t>& replies,
                    std::vector<Command>& commands);

    // The version agreed with the client (0 until it asks for one).
    uint32_t Version() const { return version_; }
    // Whether the client is owed an acknowledgement of each request and a push of each change of the device.
    bool Acknowledges() const { return version_ >= kIdsVersion; }
    const std::string& ClientName() const { return clientName_; }
    const std::string& ClientHostName() const { return clientHostName_; }
    uint32_t ClientFlags() const { return clientFlags_; }

private:
    void Handle(const Header& header, std::span<const uint8_t> payload, const SdkDevice* device,
                std::vector<uint8_t>& replies, std::vector<Command>& commands);
    // Answers the request; the status its acknowledgement carries.
    AckStatus Serve(const Header& header, std::span<const uint8_t> payload, const SdkDevice* device,
                    std::vector<uint8_t>& replies, std::vector<Command>& commands);
    // The requests that name the device, once it is known to be the one named.
    AckStatus ServeDevice(const Header& header, std::span<const uint8_t> payload, const SdkDevice& device,
                          std::vector<Command>& commands);
    // The device when the header names it: by its id from version 6 on, by index 0 below.
    const SdkDevice* Named(const Header& header, const SdkDevice* device) const;
    // The version the client's mode blocks are laid out in.
    uint32_t ParseVersion() const { return negotiated_ ? version_ : dataVersion_; }

    std::vector<uint8_t> pending_;
    std::optional<Header> header_;
    uint32_t version_ = 0;
    uint32_t dataVersion_ = 0;  // the version a client that never negotiated asked data in
    bool negotiated_ = false;
    ServerIdentity identity_;
    std::string clientName_;
    std::string clientHostName_;
    uint32_t clientFlags_ = 0;
};

// The packet that tells every client the device list changed.
std::vector<uint8_t> DeviceListUpdatedPacket();

// The change of the device pushed to clients of version 6: inner size, reason, then all the LEDs' colours for
// UpdateReason::Leds, else the whole device as its data block has it, without the block's own size.
std::vector<uint8_t> SignalUpdatePacket(const SdkDevice& device, UpdateReason reason);

// The client's mode block accepted for the device's mode: name and limits equal, speed and brightness within
// the limits, the colour count within its range, colour mode and direction allowed by the flags. The device's
// mode with the client's values; nothing when the block is refused.
std::optional<SdkMode> AcceptedMode(const SdkMode& ours, const SdkMode& asked, uint32_t version);

}  // namespace tessel::openrgb
