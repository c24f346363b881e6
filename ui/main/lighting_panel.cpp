#include "ui/main/lighting_panel.h"

#include <array>

#include "device/command_set.h"

namespace tessel {

bool LightingPanel::ReadLightingState(DeviceLink& link, int profile) {
    if (profile < 0 || profile >= kProfileCount) return false;
    std::array<uint8_t, kLightingReadSize> bytes{};
    const auto address = static_cast<uint16_t>(profile * kLightingRecordSize);
    if (ReadLighting(link, bytes, static_cast<uint8_t>(kLightingRecordSize), address) != kResultDone) return false;
    state_ = DecodeLightingRecord(std::span<const uint8_t, kLightingRecordSize>(bytes.data(), kLightingRecordSize));
    return true;
}

void LightingPanel::RefreshLightingPanel() {
    // The panel has no controls of its own yet: the state read is kept for them.
}

}  // namespace tessel
