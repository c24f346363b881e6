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

int SetActiveProfile(DeviceLink& link, AppContext& app, int profile) {
    if (profile < 0 || profile >= kProfileCount) return kResultBadProfile;
    std::array<uint8_t, kSettingsSize> settings{};
    // The block goes back whole: only a complete read may be written back, never a guess at the other bytes.
    if (const int read = ReadSettings(link, settings); read != kResultDone) return read;
    settings[kSettingsActiveProfile] = static_cast<uint8_t>(profile);
    const int written = WriteSettings(link, settings);
    app.activeProfile.store(written == kResultDone ? profile : -1);
    return written;
}

}  // namespace tessel
