#include "openrgb/sdk_controller_block.h"

#include <limits>

namespace tessel::openrgb {

namespace {

// Versions that added fields to the block.
constexpr uint32_t kVendorVersion = 1;      // the vendor string
constexpr uint32_t kSegmentsVersion = 4;    // a zone's segment list
constexpr uint32_t kFlagsVersion = 5;       // zone flags, LED display names and device flags
// Version 6 drops the numbers of modes and LEDs, gives a zone its own active mode, zone modes and display name,
// and ends the device with its display name and configuration JSON.
constexpr uint32_t kDisplayNameVersion = 6;

// Counts travel as u16; a record holds far fewer, and the encoder never wraps one.
uint16_t Count(std::size_t n) {
    return static_cast<uint16_t>(std::min<std::size_t>(n, std::numeric_limits<uint16_t>::max()));
}

void EncodeColours(ByteWriter& w, const std::vector<SdkColour>& colours) {
    const uint16_t n = Count(colours.size());
    w.U16(n);
    for (uint16_t i = 0; i < n; ++i) w.U32(colours[i]);
}

void EncodeZone(ByteWriter& w, const SdkZone& zone, uint32_t ledCount, uint32_t version) {
    w.String(zone.name);
    w.U32(kZoneTypeMatrix);
    // Equal limits: a client takes a zone whose limits differ for one it may resize.
    w.U32(ledCount);
    w.U32(ledCount);
    w.U32(ledCount);
    const std::size_t cells = zone.map.size();
    const std::size_t mapBytes = 8 + 4 * cells;
    if (cells == 0 || mapBytes > std::numeric_limits<uint16_t>::max()) {
        w.U16(0);
    } else {
        w.U16(static_cast<uint16_t>(mapBytes));
        w.U32(zone.height);
        w.U32(zone.width);
        for (const uint32_t cell : zone.map) w.U32(cell);
    }
    if (version >= kSegmentsVersion) w.U16(0);
    if (version >= kFlagsVersion) w.U32(0);
    if (version >= kDisplayNameVersion) {
        w.I32(kZoneFollowsDevice);
        w.U16(0);  // no zone modes
        w.String(zone.displayName);
    }
}

// The device's display name and its configuration JSON: a u32 length counting the NUL, the text, the NUL.
void EncodeDeviceTail(ByteWriter& w, const SdkDevice& device) {
    w.String(device.displayName);
    w.U32(1);
    w.U8(0);  // no configuration: the empty text
}

}  // namespace

bool IsConsistent(const SdkDevice& device) {
    const std::size_t leds = device.leds.size();
    if (device.colours.size() != leds || leds > std::numeric_limits<uint16_t>::max()) return false;
    if (device.activeMode < 0 || static_cast<std::size_t>(device.activeMode) >= device.modes.size()) return false;
    if (static_cast<std::size_t>(device.zone.height) * device.zone.width != device.zone.map.size()) return false;
    for (const uint32_t cell : device.zone.map)
        if (cell != kNoLedInCell && cell >= leds) return false;
    return true;
}

void EncodeMode(ByteWriter& w, const SdkMode& mode, uint32_t version) {
    w.String(mode.name);
    if (version < kDisplayNameVersion) w.I32(mode.value);
    w.U32(mode.flags);
    w.U32(mode.speedMin);
    w.U32(mode.speedMax);
    if (version >= kBrightnessVersion) {
        w.U32(mode.brightnessMin);
        w.U32(mode.brightnessMax);
    }
    w.U32(mode.coloursMin);
    w.U32(mode.coloursMax);
    w.U32(mode.speed);
    if (version >= kBrightnessVersion) w.U32(mode.brightness);
    w.U32(mode.direction);
    w.U32(mode.colourMode);
    EncodeColours(w, mode.colours);
}

bool DecodeMode(ByteReader& r, SdkMode& mode, uint32_t version) {
    r.String(mode.name);
    if (version < kDisplayNameVersion) r.I32(mode.value);
    r.U32(mode.flags);
    r.U32(mode.speedMin);
    r.U32(mode.speedMax);
    if (version >= kBrightnessVersion) {
        r.U32(mode.brightnessMin);
        r.U32(mode.brightnessMax);
    }
    r.U32(mode.coloursMin);
    r.U32(mode.coloursMax);
    r.U32(mode.speed);
    if (version >= kBrightnessVersion) r.U32(mode.brightness);
    r.U32(mode.direction);
    r.U32(mode.colourMode);
    uint16_t n = 0;
    // Each colour is 4 bytes: a count beyond the bytes left fails before anything is allocated.
    if (!r.U16(n) || r.Left() < std::size_t{n} * 4) return false;
    mode.colours.assign(n, 0);
    for (SdkColour& c : mode.colours) r.U32(c);
    return r.Ok();
}

std::vector<uint8_t> EncodeControllerBlock(const SdkDevice& device, uint32_t version) {
    ByteWriter w;
    w.U32(0);  // data size, set at the end
    w.I32(device.type);
    w.String(device.name);
    if (version >= kVendorVersion) w.String(device.vendor);
    w.String(device.description);
    w.String(device.version);
    w.String(device.serial);
    w.String(device.location);
    w.U16(Count(device.modes.size()));
    w.I32(device.activeMode);
    for (const SdkMode& mode : device.modes) EncodeMode(w, mode, version);
    w.U16(1);
    const uint16_t leds = Count(device.leds.size());
    EncodeZone(w, device.zone, leds, version);
    w.U16(leds);
    for (uint16_t i = 0; i < leds; ++i) {
        w.String(device.leds[i].name);
        if (version < kDisplayNameVersion) w.U32(device.leds[i].value);
    }
    EncodeColours(w, device.colours);
    if (version >= kFlagsVersion) {
        w.U16(0);  // no display names: clients show the LED names
        w.U32(0);  // device flags
    }
    if (version >= kDisplayNameVersion) EncodeDeviceTail(w, device);
    w.PatchU32(0, static_cast<uint32_t>(w.Size()));
    return std::move(w.Bytes());
}

}  // namespace tessel::openrgb
