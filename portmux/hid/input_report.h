// What the library reads out of input reports (layouts in hid_constants.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tessel::hid {

// The consumer usage code of a consumer-control report; nullopt for a report of another layout.
std::optional<uint16_t> ConsumerUsageOf(std::span<const uint8_t> report);

}  // namespace tessel::hid
