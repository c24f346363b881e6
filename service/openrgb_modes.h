// The keyboard's effects as SDK modes, and back: each effect the keyboard lists becomes a mode with the fields
// its lighting record has (speed, brightness, direction, the primary colour), valued from the decoded record
// when it is the active effect; the per-key effect is the mode "Direct". A mode a client sends back becomes
// the lighting request the window's panel would make.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lighting/lighting_model.h"
#include "lighting/lighting_request.h"
#include "openrgb/sdk_device.h"

namespace tessel {

// The name OpenRGB activates for per-key colours.
inline constexpr const char* kDirectModeName = "Direct";

// The mode of an effect; state is the decoded record of the active profile, whose values the active effect
// shows (the others show the same parameters, as the panel does when one chooses them).
openrgb::SdkMode ModeOfEffect(int effect, const std::string& name, const DecodedLighting& state);

// The modes of every effect the keyboard lists, in its order, and the index of the active one (the effect the
// lighting model selects; 0 when none).
struct KeyboardModes {
    std::vector<openrgb::SdkMode> modes;
    int active = 0;
};
KeyboardModes ModesOf(const LightingModel& lighting, const std::function<std::string(int effect)>& effectName);

// The lighting request a mode asks for: its effect, and each field its flags carry.
LightingRequest RequestOfMode(const openrgb::SdkMode& mode);

// The mode a client's "custom mode" request activates: the first named "Direct", else "Custom", else "Static"
// with per-LED or mode-specific colours; nothing when there is none.
std::optional<std::size_t> CustomModeIndex(const std::vector<openrgb::SdkMode>& modes);

}  // namespace tessel
