// Decoders of the requests a client sends, each over one whole payload. Every count and inner size is checked
// against the bytes there before anything is read or allocated; any shortfall, surplus or mismatch gives
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "openrgb/sdk_device.h"

namespace tessel::openrgb {

// A u32 payload of exactly four bytes (the protocol version a client asks for, the version of a data request).
std::optional<uint32_t> DecodeU32Payload(std::span<const uint8_t> payload);

struct LedsUpdate {
    std::vector<SdkColour> colours;
};
struct ZoneLedsUpdate {
    uint32_t zone = 0;
    std::vector<SdkColour> colours;
};
struct SingleLedUpdate {
    int32_t led = 0;
    SdkColour colour = 0;
};
struct ModeUpdate {
    int32_t modeIndex = 0;
    SdkMode mode;
};
// A zone's own mode (version 6): a mode block follows only when modeIndex is 0 or more.
struct ZoneModeUpdate {
    int32_t zone = 0;
    int32_t modeIndex = 0;
    std::optional<SdkMode> mode;
};

std::optional<LedsUpdate> DecodeUpdateLeds(std::span<const uint8_t> payload);
std::optional<ZoneLedsUpdate> DecodeUpdateZoneLeds(std::span<const uint8_t> payload);
std::optional<SingleLedUpdate> DecodeUpdateSingleLed(std::span<const uint8_t> payload);
// The mode block is laid out as version says.
std::optional<ModeUpdate> DecodeUpdateMode(std::span<const uint8_t> payload, uint32_t version);
std::optional<ZoneModeUpdate> DecodeUpdateZoneMode(std::span<const uint8_t> payload, uint32_t version);
// A text payload: the bytes up to the first NUL, at most limit of them.
std::string DecodeText(std::span<const uint8_t> payload, std::size_t limit);

}  // namespace tessel::openrgb
