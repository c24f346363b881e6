/*
 * Copies the plain fields from DecodeLightingRecord and goes back to the raw bytes for the
 * palettes, the reactive flag and the trigger mode. PaletteOffset is the one mapping from a
 * palette box to its byte, so a caller writing a palette addresses the byte that decoding reads.
 */
#include "lighting/decoded_lighting.h"

namespace tessel {

namespace {

constexpr int kReactiveMulticolourCode = 7;  // the only effect code whose record carries the reactive flag
constexpr std::size_t kFirstLightPaletteOffset = kLightMulticolour;  // light 1 at +4, light 6 at +9
constexpr uint8_t kTriggerSingleKey = 0;
constexpr uint8_t kTriggerGrid = 1;

}  // namespace

// Box 6 gives 4 + 6 - 1 = 9. The box is not range-checked, so it must be below kPaletteBoxCount.
std::size_t PaletteOffset(std::size_t box) {
    return box == kSinglePaletteBox ? kLightSinglePalette : kFirstLightPaletteOffset + box - 1;
}

void DecodeLighting(std::span<const uint8_t, kLightingRecordSize> r, DecodedLighting& s) {
    const LightingState plain = DecodeLightingRecord(r);
    s.effectCode = plain.effect;
    s.brightness = plain.brightness;
    s.speed = plain.speed;
    s.direction = plain.direction;
    s.multicolour = plain.multicolour;
    s.staticColour = s.reactiveColour = s.breathingColour = plain.primary;
    // Bytes 4..7 are decoded twice, as multicolour flag with primary colour and as palettes of
    // lights 1..4; the effect decides which reading counts.
    for (std::size_t box = 0; box < kPaletteBoxCount; ++box) s.palette[box] = r[PaletteOffset(box)];
    s.reportRate = plain.reportRate;
    s.gridColour = plain.gridColour;
    const uint8_t reactive = r[kLightReactiveMulticolour];
    // Tests the effect code just taken from this record, so the assignment above must come first.
    if (s.effectCode == kReactiveMulticolourCode && reactive <= 1) s.reactiveMulticolour = reactive == 1;
    const uint8_t trigger = r[kLightTriggerMode];
    if (trigger == kTriggerSingleKey || trigger == kTriggerGrid) {
        s.triggerSingleKey = trigger == kTriggerSingleKey;
        s.triggerGrid = trigger == kTriggerGrid;
    }
    s.userMode = plain.userMode;
    s.second = plain.second;
    s.secondMulticolour = plain.secondMulticolour;
    s.third = plain.third;
    s.thirdMulticolour = plain.thirdMulticolour;
}

}  // namespace tessel
