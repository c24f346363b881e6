// The lighting the Default command gives the profile the window shows while the lighting panel is open: the first
// 35 bytes of its lighting record, written at once. It is the only write that touches the bytes the program
// otherwise never interprets (with zeros).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/report_transport.h"

namespace tessel {

inline constexpr std::size_t kDefaultLightingSize = 35;

// Effect code 2, brightness 4, speed 2, direction 0, bytes 4..9 each 7, the rest 0.
std::array<uint8_t, kDefaultLightingSize> DefaultLightingBytes();

// BeginUpdate, the 35 bytes at profile x 42, EndUpdate. A device result code; kResultBadProfile, with nothing
// sent, for a profile outside 0..2.
int WriteDefaultLighting(DeviceLink& link, int profile);

}  // namespace tessel
