// Keys of the simulated keyboard the tests reach for: key A's button, the LED numbers of keys A and B (their
// positions in the simulated keyboard's default matrix) and their key records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::test {

inline constexpr int kKeyAControl = 1058;
inline constexpr std::size_t kKeyAPosition = 61;
inline constexpr std::size_t kKeyBPosition = 86;
inline constexpr uint16_t kKeyARecord = 0x01E;
inline constexpr uint16_t kKeyBRecord = 0x030;

}  // namespace tessel::test
