// The numbers a selector is made of: the keyboard's USB identity and the usage of each interface the program
// talks to. Shared by the program and every request library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

inline constexpr uint16_t kVendorId = 0x0C45;
inline constexpr uint16_t kProductId = 0x672E;

// Usage page and usage of each keyboard interface the program talks to.
inline constexpr uint16_t kCommandUsagePage = 0xFF1C;
inline constexpr uint16_t kCommandUsage = 0x0092;
inline constexpr uint16_t kConsumerUsagePage = 0x000C;
inline constexpr uint16_t kConsumerUsage = 0x0001;
inline constexpr uint16_t kStatusUsagePage = 0x0008;
inline constexpr uint16_t kStatusUsage = 0x0089;

inline constexpr std::size_t kSelectorSize = 16;

}  // namespace tessel
