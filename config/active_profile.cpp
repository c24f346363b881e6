#include "config/active_profile.h"

#include <array>

#include "device/command_set.h"

namespace tessel {

int GetActiveProfile(DeviceLink& link, AppContext& app) {
    const int cached = app.activeProfile.load();
    if (cached != -1) return cached;
    std::array<uint8_t, kSettingsSize> settings{};
    if (ReadSettings(link, settings) != kResultDone) return -1;
    const int profile = settings[kSettingsActiveProfile];
    if (profile >= kProfileCount) return -1;  // not a profile the key table has: treat as unknown
    app.activeProfile.store(profile);
    return profile;
}

void SetActiveProfile(DeviceLink& link, AppContext& app, int profile) {
    if (profile < 0 || profile >= kProfileCount) return;
    std::array<uint8_t, kSettingsSize> settings{};
    if (ReadSettings(link, settings) != kResultDone) return;
    settings[kSettingsActiveProfile] = static_cast<uint8_t>(profile);
    app.activeProfile.store(WriteSettings(link, settings) == kResultDone ? profile : -1);
}

}  // namespace tessel
