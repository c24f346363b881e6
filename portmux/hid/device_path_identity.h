// The vendor and product of a hidraw node, read from its device path. The kernel names each HID device
// "BBBB:VVVV:PPPP.NNNN" (bus, vendor, product and instance in hexadecimal) and lays its hidraw node below it,
// as in /devices/pci0000:00/.../0003:0C45:672E.0001/hidraw/hidraw0. The path is the one thing a removal event
// still tells, once the device is gone from sysfs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessel::hid {

struct HidIdentity {
    uint16_t vendor = 0;
    uint16_t product = 0;

    bool operator==(const HidIdentity&) const = default;
};

// nullopt when the path does not have that shape.
std::optional<HidIdentity> HidIdentityOfDevicePath(std::string_view devicePath);

}  // namespace tessel::hid
