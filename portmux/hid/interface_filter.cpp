/*
 * Unpacks a request's selector into four identities and compares an interface's own with them.
 */
#include "portmux/hid/interface_filter.h"

#include <span>

#include "abi/byte_order.h"
#include "abi/keyboard_identity.h"

namespace tessel::hid {

InterfaceFilter ParseSelector(const uint8_t* selector) {
    // The pointer carries no length, so the caller must supply kSelectorSize readable bytes; 45 0C
    // at offset 4 gives vendor 0x0C45.
    const std::span<const uint8_t> bytes(selector, kSelectorSize);
    InterfaceFilter filter;
    filter.vendor = ReadLe16(bytes, 4);
    filter.product = ReadLe16(bytes, 6);
    filter.usagePage = ReadLe16(bytes, 8);
    filter.usage = ReadLe16(bytes, 10);
    return filter;
}

bool Matches(const InterfaceFilter& filter, uint16_t vendor, uint16_t product, uint16_t usagePage, uint16_t usage) {
    return filter.vendor == vendor && filter.product == product && filter.usagePage == usagePage &&
           filter.usage == usage;
}

}  // namespace tessel::hid
