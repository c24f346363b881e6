// A set of lighting changes made in one go, in a fixed order, through the lighting model: what tesselctl light
// and the running program's keyboard interface both send, so the same request sends the same bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lighting/lighting_model.h"

namespace tessel {

// Hex digits of a colour written RRGGBB.
inline constexpr std::size_t kColourDigits = 6;

struct LightingRequest {
    std::optional<int> effect;  // an effect number the keyboard lists
    std::optional<int> brightness;
    std::optional<int> speed;
    std::optional<DirectionSide> direction;
    std::optional<Colour> colour;
    std::optional<int> preset;
    std::optional<int> mode;  // key colour mode 0..3

    bool Any() const { return effect || brightness || speed || direction || colour || preset || mode; }
};

// Which change stopped the request, and why.
struct LightingRequestOutcome {
    std::string failed;  // "" when every change was made; else "effect", "brightness", "speed", "direction",
                         // "colour", "colour preset", "key colours" or "per-user folder"
    int result = kResultDone;  // the device result, or kResultBadValue for a value the model refused
    bool Ok() const { return failed.empty(); }
};

// The effect a user named: its number, or a name (in any letter case) that nameOf gives one of the listed
// effects; nothing when it names none.
std::optional<int> EffectNamed(std::string_view text, const EffectLines& lines,
                               const std::function<std::string(int effect)>& nameOf);

// "RRGGBB" or "#RRGGBB" in hexadecimal as a colour; nothing for anything else.
std::optional<Colour> ColourOfText(std::string_view text);

// Makes the changes in the order effect, brightness, speed, direction, colour, preset, mode and stops at the
// first that fails. A key colour mode needs the per-user folder, made here when it is missing.
LightingRequestOutcome ApplyLightingRequest(LightingModel& model, DeviceLink& link, const UserColourFiles& files,
                                            const LightingRequest& request);

}  // namespace tessel
