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

// The highest protocol version served. Version 6 (unreleased in OpenRGB) changes the device ids, the
// acknowledgements and pushes every change to its clients; clients that ask for it are served at 5.
inline constexpr uint32_t kHighestVersion = 5;

// The largest payload a client may announce. A keyboard's largest request (every LED's colour) is under 1 KiB;
// anything far beyond that is not a request of ours, and the connection is closed before anything is read.
inline constexpr uint32_t kMaxPayload = 16 * 1024;

enum PacketId : uint32_t {
    kRequestControllerCount = 0,
    kRequestControllerData = 1,
    kRequestProtocolVersion = 40,
    kSetClientName = 50,
    kDeviceListUpdated = 100,
    kRequestRescanDevices = 140,
    kRequestProfileList = 150,
    kRequestPluginList = 200,
    kUpdateLeds = 1050,
    kUpdateZoneLeds = 1051,
    kUpdateSingleLed = 1052,
    kSetCustomMode = 1100,
    kUpdateMode = 1101,
    kSaveMode = 1102,
};

struct Header {
    uint32_t deviceIndex = 0;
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
