/*
 * Keeps the program's copy of the keyboard's effect list and lighting records, and the decoded
 * state of one profile. Reading runs one way: the settings give effects_ and lines_, the records
 * follow, and the shown profile's record is decoded into state_. Reading does not move the
 * selection, so RefreshSelection has to follow it to match selectedLine_ to the new state.
 * SelectEffect goes the other way, from a line through the effect table to state_ and the bytes
 * sent.
 */
#include "lighting/lighting_model.h"

#include <algorithm>

#include "device/command_set.h"
#include "lighting/lighting_words.h"

namespace tessel {

namespace {

constexpr int kStateRead = 0;
constexpr int kStateUnreadable = -1;

bool ValidProfile(int profile) { return profile >= 0 && profile < kProfileCount; }

uint16_t RecordAddress(int profile) { return static_cast<uint16_t>(profile * kLightingRecordSize); }

}  // namespace

// Only the number changes here: state_ keeps describing the former profile until ReadLightingState
// decodes the new one's record.
void LightingModel::SetUiProfile(int profile) {
    if (ValidProfile(profile)) uiProfile_ = profile;
}

const LightingRecordBytes& LightingModel::Record(int profile) const {
    return records_[static_cast<std::size_t>(ValidProfile(profile) ? profile : 0)];
}

void LightingModel::ReadRecords(DeviceLink& link) {
    for (int p = 0; p < kProfileCount; ++p) {
        // Each record reads into a buffer of its own: a read that fails leaves that record as it was.
        std::array<uint8_t, kLightingReadSize> bytes{};
        if (ReadLighting(link, bytes, static_cast<uint8_t>(kLightingRecordSize), RecordAddress(p)) != kResultDone)
            continue;
        std::copy_n(bytes.begin(), kLightingRecordSize, records_[static_cast<std::size_t>(p)].begin());
    }
}

int LightingModel::ReadLightingState(DeviceLink& link, const UserColourFiles& files) {
    effects_.fill(0);
    lines_ = {};
    std::array<uint8_t, kSettingsSize> settings{};
    if (ReadSettings(link, settings) != kResultDone) return kStateUnreadable;
    std::copy_n(settings.begin() + kSettingsEffectList, kEffectListSize, effects_.begin());
    lines_ = LinesOf(effects_);

    BeginUpdate(link);
    ReadRecords(link);
    EndUpdate(link);

    DecodeLighting(Record(uiProfile_), state_);
    if (ReadPanelState(files, uiProfile_) == 1) panelOpen_ = true;
    return kStateRead;
}

int LightingModel::ReadLightingStateOnAttach(DeviceLink& link, const UserColourFiles& files) {
    const int result = ReadLightingState(link, files);
    if (result != kStateRead) return result;
    if (std::find(effects_.begin(), effects_.end(), kPerKeyEffect) != effects_.end()) {
        ReloadModeNames(files);
        LoadUserModeColours(link, files);
    }
    return result;
}

int LightingModel::ReadLightingStateOnArrival(DeviceLink& link, const UserColourFiles& files) {
    const int result = ReadLightingState(link, files);
    if (result != kStateRead) return result;
    if (std::find(effects_.begin(), effects_.end(), kPerKeyEffect) != effects_.end()) {
        RecomputeBaseFlags(files);
        ReloadModeNames(files);
        LoadUserModeColours(link, files);
    }
    return result;
}

std::optional<int> LightingModel::SelectedEffect() const {
    if (!selectedLine_) return std::nullopt;
    return EffectOfLine(lines_, *selectedLine_);
}

void LightingModel::RefreshSelection() {
    const std::optional<int> number = EffectNumberOfCode(state_.effectCode, state_.direction);
    // A known code whose effect the list lacks clears the selection, as LineOfEffect then gives
    // nothing. For a code without an effect number the old line stays, as long as it still has an
    // effect.
    if (number) {
        selectedLine_ = LineOfEffect(lines_, *number);
    } else if (selectedLine_ && !EffectOfLine(lines_, *selectedLine_)) {
        selectedLine_.reset();  // the list was emptied or shortened under the old line
    }
}

LightingGroups LightingModel::Visibility(LightingMoment moment) const {
    if (!panelOpen_) return {};
    if (moment == LightingMoment::Refresh) return VisibleGroups(moment, state_.effectCode);
    return VisibleGroups(moment, SelectedEffect().value_or(0));
}

LightingWrite LightingModel::SelectEffect(DeviceLink& link, int line) {
    const std::optional<int> number = EffectOfLine(lines_, line);
    if (!number) return {false, kResultBadValue};
    selectedLine_ = line;
    const EffectEntry* entry = FindEffect(*number);
    // An effect outside the table still counts as success: the line stays selected, sent is false
    // and Ok() is true.
    if (entry == nullptr) return {};
    std::vector<Field> fields{{kLightEffect, {entry->code}}};
    state_.effectCode = entry->code;
    // An entry without a direction leaves the old one in place, both in state_ and in the fields
    // sent; with one, code and direction go out in a single bracket.
    if (entry->direction) {
        fields.push_back({kLightDirection, {*entry->direction}});
        state_.direction = *entry->direction;
    }
    return WriteFields(link, fields);
}

LightingWrite LightingModel::SelectEffectNumber(DeviceLink& link, int number) {
    const std::optional<int> line = LineOfEffect(lines_, number);
    // Stricter than SelectEffect: a listed effect that the table lacks is refused here, before the
    // selection moves.
    if (!line || FindEffect(number) == nullptr) return {false, kResultBadValue};
    return SelectEffect(link, *line);
}

bool LightingModel::OpenPanel(const UserColourFiles& files) {
    panelOpen_ = true;
    return WritePanelState(files, uiProfile_, 1);
}

bool LightingModel::ClosePanel(const UserColourFiles& files) {
    panelOpen_ = false;
    return WritePanelState(files, uiProfile_, 0);
}

// The decoded value can lie beyond the slider, so a brightness of 200 is shown at kSliderMax while
// state_ keeps 200.
int LightingModel::BrightnessPosition() const { return std::clamp(state_.brightness, 0, kSliderMax); }

int LightingModel::SpeedPosition() const {
    return SpeedOnSlider(state_.speed);
}

}  // namespace tessel
