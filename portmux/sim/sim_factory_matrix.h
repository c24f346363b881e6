// The simulated keyboard's own default key matrix: what each of its 160 positions does from the factory.
#pragma once

#include <array>
#include <cstdint>

#include "device/device_constants.h"

namespace tessel::sim {

// The key whose LED index is k sits at position k; keys without an LED (right Win, G6..G9) take free positions
// after the last LED in use.
std::array<uint8_t, kKeyBlockSize> FactoryDefaultMatrix();

}  // namespace tessel::sim
