// Whether the running program serves the keyboard to OpenRGB, and on which port: two numbers in the settings
// store's own key, read by the program and by tesselctl when no program runs.
#pragma once

#include <cstdint>

#include "base/settings_store.h"

namespace tessel::openrgb {

// OpenRGB's own server port. OpenRGB, at start, connects there; a program that answers is taken for its own
// server and OpenRGB stops detecting devices. Never listened on.
inline constexpr uint16_t kOpenRgbOwnPort = 6742;
// The port served by default, the one third-party SDK servers use.
inline constexpr uint16_t kDefaultPort = 6743;

struct ServerSettings {
    bool enabled = false;  // off until the user switches it on
    uint16_t port = kDefaultPort;
    bool operator==(const ServerSettings&) const = default;
};

// The stored settings; a missing or mistyped value reads as its default, and a port of 0, above 65535 or
// OpenRGB's own reads as kDefaultPort. Reading writes nothing.
ServerSettings ReadServerSettings(const SettingsStore& store);
bool WriteServerEnabled(SettingsStore& store, bool enabled);
// False, writing nothing, for a port ReadServerSettings would not take.
bool WriteServerPort(SettingsStore& store, uint32_t port);
bool UsablePort(uint32_t port);

}  // namespace tessel::openrgb
