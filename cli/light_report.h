// How tesselctl light shows a profile's lighting: as lines of text labelled in the user's language, or as JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text_source.h"
#include "lighting/lighting_model.h"

namespace tessel::cli {

// What is shown besides the model's decoded state.
struct LightingShown {
    int profile = 0;
    std::string modeName;  // the name of the profile's key colour mode, from its light-mode file
};

std::string LightingText(const LightingModel& model, const LightingShown& shown, const TextSource& texts);
std::string LightingJson(const LightingModel& model, const LightingShown& shown, const TextSource& texts);

// The effect number text names: a number, or an effect's name in the current language (any case) among the
// effects the keyboard lists. Nothing when it names none.
std::optional<int> EffectNamed(std::string_view text, const EffectLines& lines, const TextSource& texts);

// "RRGGBB" or "#RRGGBB" in hexadecimal as 0x00BBGGRR; nothing for anything else.
std::optional<Colour> ParseColourText(std::string_view text);

}  // namespace tessel::cli
