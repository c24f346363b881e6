// What tesselctl info and tesselctl light show of the keyboard, as plain records: read from the keyboard, and
// carried as JSON (the form tesselctl info --json and light --json print, and the running program hands out over
// its bus interface), so that whoever holds the JSON can show the same text as whoever read the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_source.h"
#include "device/device_constants.h"
#include "device/lighting_record.h"
#include "lighting/lighting_model.h"
#include "profiles/user_colour_files.h"

namespace tessel {

class DeviceLink;
struct AppContext;

// One profile's lighting as tesselctl light shows it.
struct LightingStatus {
    int profile = 0;
    int effect = 0;      // the effect shown: the one the effect list selects, else the code read
    int effectCode = 0;  // the code in the lighting record
    int brightness = 0;
    int speed = 0;
    int direction = 0;  // kDirectionLeft, kDirectionRight or another value the record held
    Colour colour = 0;
    bool multicolour = false;
    Colour second = 0;
    bool secondMulticolour = false;
    Colour third = 0;
    bool thirdMulticolour = false;
    int keyColourMode = 0;
    std::string keyColourModeName;  // from the profile's light-mode file
    int reportRate = 0;

    bool operator==(const LightingStatus&) const = default;
};

// One profile's lighting record as tesselctl info lists it (the record's own values, not the effect list's).
struct ProfileSummary {
    int effect = 0;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    Colour primary = 0;
    bool multicolour = false;
    Colour second = 0;
    bool secondMulticolour = false;
    Colour third = 0;
    bool thirdMulticolour = false;
    int keyColourMode = 0;
    int reportRate = 0;

    bool operator==(const ProfileSummary&) const = default;
};

ProfileSummary SummaryOf(const LightingState& state);

// What tesselctl info shows: the keyboard's settings block and the three lighting records as read.
struct KeyboardStatus {
    int deviceCount = 0;
    int activeProfile = 0;
    uint32_t macroCapacity = 0;  // bytes
    std::vector<int> effects;    // the effect list's non-zero entries, in its order
    std::array<ProfileSummary, kProfileCount> profiles{};

    bool operator==(const KeyboardStatus&) const = default;
};

enum class StatusRead { Done, NoSettings, NoLighting };

// Reads the settings block and the three lighting records (inside one update bracket); the macro capacity is
// the one read on arrival (app). NoSettings when the settings block did not come, NoLighting when a record did
// not.
StatusRead ReadKeyboardStatus(DeviceLink& link, const AppContext& app, int deviceCount, KeyboardStatus& status);

// The status of the model's profile as it stands, with the name of its key colour mode.
LightingStatus LightingStatusOf(const LightingModel& model, int profile, std::string modeName);
// Reads profile's lighting into a fresh model; nothing when the keyboard's lighting could not be read.
std::optional<LightingStatus> ReadLightingStatus(DeviceLink& link, int profile, const UserColourFiles& files);

// "#RRGGBB".
std::string ColourHexText(Colour c);
// The effect's name in the current language; empty when the language file has none.
std::string EffectNameText(const TextSource& texts, int effect);

// The JSON forms; names of effects come from texts. FromJson accepts what ToJson writes (JSON text) and gives
// nothing for anything else: a missing or mistyped field, a number out of range, text that is not JSON.
nlohmann::ordered_json KeyboardStatusToJson(const KeyboardStatus& status, const TextSource& texts);
std::optional<KeyboardStatus> KeyboardStatusFromJson(std::string_view text);
nlohmann::ordered_json LightingStatusToJson(const LightingStatus& status, const TextSource& texts);
std::optional<LightingStatus> LightingStatusFromJson(std::string_view text);

}  // namespace tessel
