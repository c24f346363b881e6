// The OpenRGB SDK protocol's fixed parts: the packet header, the packet ids this server knows, the protocol
// versions it speaks and the bounds it holds every client to. Integers travel little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessel::openrgb {

inline constexpr std::array<uint8_t, 4> kMagic = {'O', 'R', 'G', 'B'};
inline constexpr std::size_t kHeaderSize = 16;

// The highest protocol version served.
inline constexpr uint32_t kHighestVersion = 6;
// From this version on the device is named by a unique id instead of its index, every request is acknowledged,
// the server names itself and answers the client's flags and host name, and every change of the device is
// pushed to the client. A client that never negotiated gets data blocks of at most the version before it.
inline constexpr uint32_t kIdsVersion = 6;

// The server's flags in answer to a client's: the device API only (no log, profile, plugin or settings API,
// and never local-client status, which would make OpenRGB send us its own data and wait for answers).
inline constexpr uint32_t kServerFlags = 1u << 0;

// The largest payload a client may announce. A keyboard's largest request (every LED's colour) is under 1 KiB;
// anything far beyond that is not a request of ours, and the connection is closed before anything is read.
inline constexpr uint32_t kMaxPayload = 16 * 1024;

enum PacketId : uint32_t {
    kRequestControllerCount = 0,
    kRequestControllerData = 1,
    kAck = 10,
    kRequestProtocolVersion = 40,
    kSetClientName = 50,
    kServerName = 51,
    kSetClientFlags = 52,
    kServerFlagsReply = 53,
    kSetClientHostName = 54,
    kServerHostName = 55,
    kDeviceListUpdated = 100,
    kRequestRescanDevices = 140,
    kRequestProfileList = 150,
    kRequestPluginList = 200,
    kResizeZone = 1000,  // 1000..1005: zone and device configuration, which a fixed keyboard refuses
    kSetHidden = 1005,
    kUpdateLeds = 1050,
    kUpdateZoneLeds = 1051,
    kUpdateSingleLed = 1052,
    kSetCustomMode = 1100,
    kUpdateMode = 1101,
    kSaveMode = 1102,
    kUpdateZoneMode = 1103,
    kDeviceConfiguration = 1130,  // 1130, 1131: device and zone configuration JSON, refused as well
    kZoneConfiguration = 1131,
    kSignalUpdate = 1150,
};

// The status an acknowledgement carries.
enum class AckStatus : uint32_t { Ok = 0, Error = 1, Unsupported = 2, NotAllowed = 3, BadId = 4, BadData = 5 };

// Why the device is pushed to a client: its colours only, or the whole device after a mode change or save.
enum class UpdateReason : uint32_t { Leds = 0, Mode = 1, Save = 2 };

struct Header {
    uint32_t deviceIndex = 0;  // the device's index below kIdsVersion, its unique id from it on
    uint32_t packetId = 0;
    uint32_t size = 0;  // payload bytes after the header
    bool operator==(const Header&) const = default;
};

// The 16 header bytes: magic, device index, packet id, payload size.
std::array<uint8_t, kHeaderSize> EncodeHeader(const Header& header);
// The header of 16 bytes; nothing when the magic is wrong.
std::optional<Header> DecodeHeader(std::span<const uint8_t, kHeaderSize> bytes);
// Whether bytes (fewer than 4 allowed) agree with the magic as far as they go: a connection is closed at the
// first wrong byte.
bool MagicPrefixMatches(std::span<const uint8_t> bytes);

// A whole packet: header and payload.
std::vector<uint8_t> Packet(uint32_t deviceIndex, uint32_t packetId, std::span<const uint8_t> payload = {});

}  // namespace tessel::openrgb
