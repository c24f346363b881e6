// Keys of the simulated keyboard the tests reach for: key A's button, and the LED numbers of keys A and B (their
// positions in the simulated keyboard's default matrix).
#pragma once

#include <cstddef>

namespace tessel::test {

inline constexpr int kKeyAControl = 1058;
inline constexpr std::size_t kKeyAPosition = 61;
inline constexpr std::size_t kKeyBPosition = 86;

}  // namespace tessel::test
