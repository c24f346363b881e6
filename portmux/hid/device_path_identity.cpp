#include "portmux/hid/device_path_identity.h"

#include <charconv>

namespace tessel::hid {

namespace {

// Where the node's folder starts in a hidraw device path.
constexpr std::string_view kHidrawFolder = "/hidraw/";

// Layout of a HID device name: four hex digits each for bus, vendor and product, then the instance.
constexpr std::size_t kFieldDigits = 4;
constexpr std::size_t kVendorAt = 5;
constexpr std::size_t kProductAt = 10;
constexpr std::size_t kInstanceAt = 15;

std::optional<uint16_t> HexField(std::string_view name, std::size_t at) {
    const std::string_view digits = name.substr(at, kFieldDigits);
    uint16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<HidIdentity> HidIdentityOfDevicePath(std::string_view devicePath) {
    const std::size_t folder = devicePath.rfind(kHidrawFolder);
    if (folder == std::string_view::npos) return std::nullopt;
    const std::string_view parent = devicePath.substr(0, folder);
    const std::string_view name = parent.substr(parent.rfind('/') + 1);  // npos + 1 == 0: the whole parent
    if (name.size() <= kInstanceAt || name[kVendorAt - 1] != ':' || name[kProductAt - 1] != ':' ||
        name[kInstanceAt - 1] != '.') {
        return std::nullopt;
    }
    const auto bus = HexField(name, 0);
    const auto vendor = HexField(name, kVendorAt);
    const auto product = HexField(name, kProductAt);
    if (!bus || !vendor || !product) return std::nullopt;
    return HidIdentity{*vendor, *product};
}

}  // namespace tessel::hid
