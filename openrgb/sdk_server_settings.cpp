/*
 * Keeps the server's switch and port as numbers in the settings store, with UsablePort as the one
 * rule for ports in both directions. An unusable stored port is replaced by the default on
 * reading, while one offered for writing is refused.
 */
#include "openrgb/sdk_server_settings.h"

#include <limits>

#include "base/settings_names.h"

namespace tessel::openrgb {

namespace {

std::optional<uint32_t> StoredNumber(const SettingsStore& store, std::string_view name) {
    const std::optional<SettingValue> value = store.Read(names::kOwnKey, name);
    if (!value) return std::nullopt;
    if (value->type != SettingValue::Type::Number) return std::nullopt;
    return value->number;
}

}  // namespace

bool UsablePort(uint32_t port) {
    return port != 0 && port <= std::numeric_limits<uint16_t>::max() && port != kOpenRgbOwnPort;
}

ServerSettings ReadServerSettings(const SettingsStore& store) {
    ServerSettings settings;
    // Only a stored 1 enables the server; a 2 reads as off, just as a missing value does.
    settings.enabled = StoredNumber(store, names::kOpenRgbServerValue).value_or(0) == 1;
    const uint32_t port = StoredNumber(store, names::kOpenRgbPortValue).value_or(kDefaultPort);
    // The range is checked before the cast, which would turn 65537 into port 1.
    settings.port = UsablePort(port) ? static_cast<uint16_t>(port) : kDefaultPort;
    return settings;
}

bool WriteServerEnabled(SettingsStore& store, bool enabled) {
    return store.Write(names::kOwnKey, names::kOpenRgbServerValue, SettingValue::Number(enabled ? 1u : 0u));
}

bool WriteServerPort(SettingsStore& store, uint32_t port) {
    if (!UsablePort(port)) return false;
    return store.Write(names::kOwnKey, names::kOpenRgbPortValue, SettingValue::Number(port));
}

}  // namespace tessel::openrgb
