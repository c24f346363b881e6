// Which keyboard interfaces a request addresses, read from its 16-byte selector.
#pragma once

#include <cstdint>

namespace tessel::hid {

struct InterfaceFilter {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;

    bool operator==(const InterfaceFilter&) const = default;
};

// Selector: u32 15, u16 vendor, u16 product, u16 usage page, u16 usage, u32 0, little-endian. The first and
// last words are fixed by the program; an interface matches on all four identities.
InterfaceFilter ParseSelector(const uint8_t* selector);

bool Matches(const InterfaceFilter& filter, uint16_t vendor, uint16_t product, uint16_t usagePage, uint16_t usage);

}  // namespace tessel::hid
