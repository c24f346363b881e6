// The parameter writes of the lighting model: each updates the decoded state and writes the changed bytes of
// UiProfile's record in one update bracket.
#include <algorithm>

#include "device/command_set.h"
#include "lighting/lighting_model.h"
#include "lighting/lighting_palettes.h"
#include "lighting/lighting_words.h"

namespace tessel {

namespace {

constexpr uint8_t kSingleColour = 0;    // +4 when a colour is chosen: not multicolour
// Must equal the number of colours PaletteLines gives for this box, because SetPaletteLine checks
// lines against it.
constexpr int kSinglePaletteLines = 7;  // lines of the single palette box
constexpr int kLightPaletteLines = 8;   // lines of each light palette box

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// A Colour is 0x00BBGGRR, so red is the lowest byte: 0x0000FF gives red 255, green 0, blue 0.
uint8_t Red(Colour c) { return static_cast<uint8_t>(c & 0xFF); }
uint8_t Green(Colour c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
uint8_t Blue(Colour c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// The setters return this before they touch state_ or the record, so a refused value changes
// nothing.
constexpr LightingWrite kRefused{false, kResultBadValue};

}  // namespace

// Sends the fields in the order given, between BeginUpdate and EndUpdate, and copies each into the
// record of uiProfile_. Values are not checked here, so callers must do that first. The loop does
// not stop at an error; the result returned is the first one that was not kResultDone.
LightingWrite LightingModel::WriteFields(DeviceLink& link, const std::vector<Field>& fields) {
    LightingRecordBytes& record = records_[static_cast<std::size_t>(uiProfile_)];
    const int begun = BeginUpdate(link);
    int result = begun;
    for (const Field& field : fields) {
        // The records lie one after another, so profile 2 begins at 2 * kLightingRecordSize and
        // the field's offset counts from there.
        const auto address = static_cast<uint16_t>(uiProfile_ * kLightingRecordSize + field.offset);
        const int written = WriteLighting(link, field.bytes, address);
        if (result == kResultDone) result = written;
        std::copy(field.bytes.begin(), field.bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
    // Runs even after a failed write, so an update that was begun is also ended. Its own result
    // counts only if nothing failed earlier.
    const int ended = EndUpdate(link);
    if (result == kResultDone) result = ended;
    return {true, result};
}

// Clears the multicolour byte and sets the three colour bytes in one update, red first.
LightingWrite LightingModel::WriteColourFields(DeviceLink& link, Colour colour) {
    return WriteFields(
        link, {{kLightMulticolour, {kSingleColour}}, {kLightPrimary, {Red(colour), Green(colour), Blue(colour)}}});
}

LightingWrite LightingModel::SetBrightness(DeviceLink& link, int value) {
    if (!InRange(value, 0, kSliderMax)) return kRefused;
    // An unchanged value needs no traffic; the default LightingWrite is returned and the link is
    // not used.
    if (value == state_.brightness) return {};
    state_.brightness = value;
    return WriteFields(link, {{kLightBrightness, {static_cast<uint8_t>(value)}}});
}

LightingWrite LightingModel::SetSpeed(DeviceLink& link, int value) {
    if (!InRange(value, 0, kSliderMax)) return kRefused;
    if (value == state_.speed) return {};
    state_.speed = value;
    return WriteFields(link, {{kLightSpeed, {static_cast<uint8_t>(value)}}});
}

LightingWrite LightingModel::SetSpeedPosition(DeviceLink& link, int position) {
    // The slider runs against the stored speed: position 1 becomes speed 4. A position outside
    // 0..5 has no speed and is refused.
    const std::optional<int> speed = SpeedOfSlider(position);
    if (!speed) return kRefused;
    return SetSpeed(link, *speed);
}

LightingWrite LightingModel::SetDirection(DeviceLink& link, DirectionSide side) {
    const uint8_t value = side == DirectionSide::Left ? kDirectionLeft : kDirectionRight;
    state_.direction = value;
    return WriteFields(link, {{kLightDirection, {value}}});
}

LightingWrite LightingModel::ChooseReactiveColour(DeviceLink& link, Colour colour) {
    state_.reactiveMulticolour = false;
    state_.multicolour = false;
    // Both colours are set together because the record has one set of primary bytes for the two of
    // them.
    state_.reactiveColour = state_.breathingColour = colour;
    return WriteColourFields(link, colour);
}

LightingWrite LightingModel::ChooseBreathingColour(DeviceLink& link, Colour colour) {
    state_.multicolour = false;
    state_.breathingColour = state_.reactiveColour = colour;
    return WriteColourFields(link, colour);
}

LightingWrite LightingModel::ToggleBreathingMulticolour(DeviceLink& link) {
    state_.multicolour = !state_.multicolour;
    return WriteFields(link, {{kLightMulticolour, {static_cast<uint8_t>(state_.multicolour ? 1 : 0)}}});
}

LightingWrite LightingModel::ToggleReactiveMulticolour(DeviceLink& link) {
    state_.reactiveMulticolour = !state_.reactiveMulticolour;
    state_.multicolour = !state_.multicolour;
    // The byte sent follows multicolour, which is flipped along with reactiveMulticolour.
    return WriteFields(link, {{kLightMulticolour, {static_cast<uint8_t>(state_.multicolour ? 1 : 0)}}});
}

LightingWrite LightingModel::SetGridColour(DeviceLink& link, int index) {
    if (!InRange(index, 0, kMaxGridColour)) return kRefused;
    state_.gridColour = index;
    return WriteFields(link, {{kLightGridColour, {static_cast<uint8_t>(index)}}});
}

LightingWrite LightingModel::SetPaletteLine(DeviceLink& link, std::size_t box, int line) {
    // Checked first because box indexes state_.palette and picks the record offset below.
    if (box >= kPaletteBoxCount) return kRefused;
    const int lines = box == kSinglePaletteBox ? kSinglePaletteLines : kLightPaletteLines;
    // The last line is one below the count: 6 for the single palette box, 7 for a light palette
    // box.
    if (!InRange(line, 0, lines - 1)) return kRefused;
    state_.palette[box] = line;
    // The line number is what gets stored, not the colour shown on that line.
    return WriteFields(link, {{PaletteOffset(box), {static_cast<uint8_t>(line)}}});
}

LightingWrite LightingModel::ApplyPreset(DeviceLink& link, int preset) {
    const std::optional<PresetColour> colour = PresetOf(preset);
    // PresetOf does the range check, so 0 and 9 are refused here. Preset 2 sends 255, 0, 0 as its
    // primary bytes.
    if (!colour) return kRefused;
    return WriteFields(
        link, {{kLightMulticolour, {kSingleColour}}, {kLightPrimary, {colour->red, colour->green, colour->blue}}});
}

}  // namespace tessel
