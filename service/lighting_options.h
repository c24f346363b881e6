// The options of a lighting change as a bus caller names them (the options of tesselctl light): profile (int),
// effect (name or number), brightness, speed (int), direction ("left" or "right"), colour ("RRGGBB"), preset,
// mode (int).
#pragma once

#include <QVariantMap>
#include <optional>
#include <string>

#include "service/keyboard_model.h"

namespace tessel {

// The options read; nothing, with the offending key named in badKey, for an unknown key or a value of the
// wrong kind.
std::optional<LightingOptions> LightingOptionsOf(const QVariantMap& options, std::string* badKey);

}  // namespace tessel
