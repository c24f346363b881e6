// The controller data block, the reply to a request for a device's data, at each protocol version 0..5; and the
// mode block, which clients also send back when they change a mode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_device.h"

namespace tessel::openrgb {

inline constexpr uint32_t kBrightnessVersion = 3;  // mode blocks carry brightness limits and value from here on
inline constexpr int32_t kZoneFollowsDevice = -1;  // a zone's mode index: the zone has the device's mode

// The payload of the reply: data size first, then the device as version reads it.
std::vector<uint8_t> EncodeControllerBlock(const SdkDevice& device, uint32_t version);

void EncodeMode(ByteWriter& w, const SdkMode& mode, uint32_t version);
// Reads a mode block as version lays it out; false when the bytes run out. Fields the version lacks keep their
// value in mode.
bool DecodeMode(ByteReader& r, SdkMode& mode, uint32_t version);

}  // namespace tessel::openrgb
