/*
 * Translates between the keyboard's effects and SDK modes in both directions. ModesOf walks the
 * effect list and has ModeOfEffect build each mode, where the visible panel groups decide which
 * flags and values it gets. RequestOfMode goes the other way and reads the same flags to decide
 * which fields of a request are filled. A field added on one side therefore needs its flag handled
 * on the other.
 */
#include "service/openrgb_modes.h"

#include "lighting/effect_table.h"
#include "lighting/lighting_visibility.h"

namespace tessel {

namespace {

// The keyboard's brightness and speed both run 0..5; speed 0 is the fastest, so the range is given from the
// slowest (5) to the fastest (0), as the window's slider shows it.
constexpr uint32_t kBrightnessLowest = 0;
constexpr uint32_t kBrightnessHighest = 5;
constexpr uint32_t kSpeedSlowest = 5;
constexpr uint32_t kSpeedFastest = 0;

// Compares as signed numbers before converting, so a negative value becomes low instead of a huge
// unsigned one.
uint32_t Clamped(int value, uint32_t low, uint32_t high) {
    if (value < static_cast<int>(low)) return low;
    if (value > static_cast<int>(high)) return high;
    return static_cast<uint32_t>(value);
}

}  // namespace

openrgb::SdkMode ModeOfEffect(int effect, const std::string& name, const DecodedLighting& state) {
    const LightingGroups groups = VisibleGroups(LightingMoment::Select, effect);
    openrgb::SdkMode mode;
    mode.name = effect == kPerKeyEffect ? kDirectModeName : name;
    mode.value = effect;
    if (groups.Has(LightingGroup::Brightness)) {
        mode.flags |= openrgb::kModeHasBrightness;
        mode.brightnessMin = kBrightnessLowest;
        mode.brightnessMax = kBrightnessHighest;
        mode.brightness = Clamped(state.brightness, kBrightnessLowest, kBrightnessHighest);
    }
    if (groups.Has(LightingGroup::Speed)) {
        mode.flags |= openrgb::kModeHasSpeed;
        mode.speedMin = kSpeedSlowest;
        mode.speedMax = kSpeedFastest;
        // The mode's minimum is numerically the larger end, so the bounds are passed here in
        // numeric order: 7 becomes 5 and -1 becomes 0.
        mode.speed = Clamped(state.speed, kSpeedFastest, kSpeedSlowest);
    }
    if (groups.Has(LightingGroup::Direction)) {
        mode.flags |= openrgb::kModeHasDirectionLR;
        mode.direction = state.direction == tessel::kDirectionLeft ? openrgb::kDirectionLeft : openrgb::kDirectionRight;
    }
    // Tested first, so the per-key effect gets per-LED colours whatever colour groups it shows.
    if (effect == kPerKeyEffect) {
        mode.flags |= openrgb::kModeHasPerLedColour;
        mode.colourMode = openrgb::kColourModePerLed;
    } else if (groups.Has(LightingGroup::ReactiveColour) || groups.Has(LightingGroup::BreathingColour)) {
        // The primary colour (+5..+7), which the reactive and breathing colour buttons both write.
        mode.flags |= openrgb::kModeHasModeSpecificColour;
        // Equal bounds tell the client that the mode takes exactly one colour.
        mode.coloursMin = mode.coloursMax = 1;
        mode.colourMode = openrgb::kColourModeSpecific;
        mode.colours = {state.breathingColour};
    }
    return mode;
}

// Effect names come from the caller's function; without one, or when it returns an empty name,
// effect 7 is called "Effect 7".
KeyboardModes ModesOf(const LightingModel& lighting, const std::function<std::string(int effect)>& effectName) {
    KeyboardModes out;
    const EffectLines& lines = lighting.Lines();
    const std::optional<int> selected = lighting.SelectedEffect();
    for (int line = 0; line < lines.count; ++line) {
        const int effect = lines.numbers[static_cast<std::size_t>(line)];
        // An effect listed twice is offered once.
        bool listed = false;
        for (const openrgb::SdkMode& m : out.modes) listed = listed || m.value == effect;
        if (listed) continue;
        std::string name = effectName ? effectName(effect) : std::string();
        if (name.empty()) name = "Effect " + std::to_string(effect);
        // Taken before the mode is appended, when the size is still the index the mode will get.
        // Duplicates are skipped earlier, so this is an index into the modes, not a line of the
        // effect list.
        if (selected == effect) out.active = static_cast<int>(out.modes.size());
        out.modes.push_back(ModeOfEffect(effect, name, lighting.State()));
    }
    return out;
}

// A field whose flag is missing is left as LightingRequest initialises it. The colour depends on
// the colour mode instead of a flag, and an empty colour list leaves it out.
LightingRequest RequestOfMode(const openrgb::SdkMode& mode) {
    LightingRequest request;
    request.effect = mode.value;
    if ((mode.flags & openrgb::kModeHasBrightness) != 0) request.brightness = static_cast<int>(mode.brightness);
    if ((mode.flags & openrgb::kModeHasSpeed) != 0) request.speed = static_cast<int>(mode.speed);
    if ((mode.flags & openrgb::kModeHasDirectionLR) != 0)
        request.direction = mode.direction == openrgb::kDirectionLeft ? DirectionSide::Left : DirectionSide::Right;
    if (mode.colourMode == openrgb::kColourModeSpecific && !mode.colours.empty()) request.colour = mode.colours.front();
    return request;
}

std::optional<std::size_t> CustomModeIndex(const std::vector<openrgb::SdkMode>& modes) {
    // Names are the outer loop, so the preferred name wins over list position: with "Static" at 0
    // and "Direct" at 3 the result is 3. A mode with a matching name but no colours is passed
    // over.
    for (const char* name : {kDirectModeName, "Custom", "Static"}) {
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const bool colours = modes[i].colourMode == openrgb::kColourModePerLed || modes[i].colourMode == openrgb::kColourModeSpecific;
            if (modes[i].name == name && colours) return i;
        }
    }
    return std::nullopt;
}

}  // namespace tessel
