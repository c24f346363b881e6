// How tesselctl info shows the keyboard and tesselctl light a profile's lighting: as lines of text (light's
// labelled in the user's language), or as JSON laid out for reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text_source.h"
#include "lighting/keyboard_status.h"
#include "lighting/lighting_model.h"

namespace tessel::cli {

std::string InfoText(const KeyboardStatus& status, const TextSource& texts);
std::string InfoJson(const KeyboardStatus& status, const TextSource& texts);

std::string LightingText(const LightingStatus& status, const TextSource& texts);
std::string LightingJson(const LightingStatus& status, const TextSource& texts);

// The effect number text names: a number, or an effect's name in the current language (any case) among the
// effects the keyboard lists. Nothing when it names none.

}  // namespace tessel::cli
