#include "portmux/hid/interface_filter.h"

namespace tessel::hid {

namespace {

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

InterfaceFilter ParseSelector(const uint8_t* selector) {
    InterfaceFilter filter;
    filter.vendor = ReadU16(selector + 4);
    filter.product = ReadU16(selector + 6);
    filter.usagePage = ReadU16(selector + 8);
    filter.usage = ReadU16(selector + 10);
    return filter;
}

bool Matches(const InterfaceFilter& filter, uint16_t vendor, uint16_t product, uint16_t usagePage, uint16_t usage) {
    return filter.vendor == vendor && filter.product == product && filter.usagePage == usagePage &&
           filter.usage == usage;
}

}  // namespace tessel::hid
