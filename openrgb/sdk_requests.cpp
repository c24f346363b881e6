/*
 * Turns the payload of one client request into a typed update, or into nullopt when its bytes do
 * not fit the layout. The binary decoders read front to back, so the order of their reads is the
 * wire layout. Those with an inner size check it first, and a colour list or mode must then end
 * exactly where the payload does. DecodeText has no failure result and cuts the text instead.
 */
#include "openrgb/sdk_requests.h"

#include <algorithm>

#include "openrgb/sdk_bytes.h"
#include "openrgb/sdk_controller_block.h"

namespace tessel::openrgb {

namespace {

// The inner size that opens a request: it counts itself and must equal the payload's size.
bool InnerSizeMatches(ByteReader& r, std::span<const uint8_t> payload) {
    uint32_t size = 0;
    return r.U32(size) && size == payload.size();
}

// u16 n, then n colours filling exactly the rest of the payload.
bool ReadColourList(ByteReader& r, std::vector<SdkColour>& colours) {
    uint16_t n = 0;
    // Checked before the allocation: n = 3 needs exactly 12 bytes left, so a large n in a short
    // payload allocates nothing.
    if (!r.U16(n) || r.Left() != std::size_t{n} * 4) return false;
    colours.assign(n, 0);
    for (SdkColour& c : colours) r.U32(c);
    return r.Ok();
}

}  // namespace

std::optional<uint32_t> DecodeU32Payload(std::span<const uint8_t> payload) {
    if (payload.size() != 4) return std::nullopt;
    ByteReader r(payload);
    uint32_t value = 0;
    r.U32(value);
    return value;
}

std::optional<LedsUpdate> DecodeUpdateLeds(std::span<const uint8_t> payload) {
    ByteReader r(payload);
    LedsUpdate update;
    if (!InnerSizeMatches(r, payload) || !ReadColourList(r, update.colours)) return std::nullopt;
    return update;
}

std::optional<ZoneLedsUpdate> DecodeUpdateZoneLeds(std::span<const uint8_t> payload) {
    ByteReader r(payload);
    ZoneLedsUpdate update;
    if (!InnerSizeMatches(r, payload) || !r.U32(update.zone) || !ReadColourList(r, update.colours)) return std::nullopt;
    return update;
}

std::optional<SingleLedUpdate> DecodeUpdateSingleLed(std::span<const uint8_t> payload) {
    if (payload.size() != 8) return std::nullopt;
    ByteReader r(payload);
    SingleLedUpdate update;
    r.I32(update.led);
    r.U32(update.colour);
    return update;
}

std::optional<ModeUpdate> DecodeUpdateMode(std::span<const uint8_t> payload, uint32_t version) {
    ByteReader r(payload);
    ModeUpdate update;
    if (!InnerSizeMatches(r, payload) || !r.I32(update.modeIndex) || !DecodeMode(r, update.mode, version) ||
        r.Left() != 0)
        return std::nullopt;
    return update;
}

std::optional<ZoneModeUpdate> DecodeUpdateZoneMode(std::span<const uint8_t> payload, uint32_t version) {
    ByteReader r(payload);
    ZoneModeUpdate update;
    if (!InnerSizeMatches(r, payload) || !r.I32(update.zone) || !r.I32(update.modeIndex)) return std::nullopt;
    // A negative index such as -1 leaves mode empty, and the check below then requires the payload
    // to end here, after 4 + 4 + 4 = 12 bytes.
    if (update.modeIndex >= 0) {
        SdkMode mode;
        if (!DecodeMode(r, mode, version)) return std::nullopt;
        update.mode = std::move(mode);
    }
    if (r.Left() != 0) return std::nullopt;
    return update;
}

std::string DecodeText(std::span<const uint8_t> payload, std::size_t limit) {
    std::string text(payload.begin(), payload.end());
    // Without a NUL, find gives npos, the largest size_t, so limit wins; substr itself stops at
    // the end of a shorter text.
    return text.substr(0, std::min(text.find('\0'), limit));
}

}  // namespace tessel::openrgb
