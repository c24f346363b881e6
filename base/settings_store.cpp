/*
 * Typed helpers over a SettingsStore: numbers go to the program's own key, strings to the profile
 * key. The profile number and flag writers go through WriteProfileString, so these helpers store
 * nothing but strings there.
 */
#include "base/settings_store.h"

#include <cstdio>

#include "base/settings_names.h"

namespace tessel {

uint32_t ReadRegistryNumber(SettingsStore& store, std::string_view name, uint32_t defaultValue) {
    std::optional<SettingValue> value = store.Read(names::kOwnKey, name);
    if (value && value->type == SettingValue::Type::Number) {
        return value->number;
    }
    // This also replaces a value of another type. If the write fails, the caller still gets the
    // default.
    store.Write(names::kOwnKey, name, SettingValue::Number(defaultValue));
    return defaultValue;
}

bool WriteRegistryNumber(SettingsStore& store, std::string_view name, uint32_t value) {
    return store.Write(names::kOwnKey, name, SettingValue::Number(value));
}

std::string GetProfileString(const SettingsStore& store, std::string_view entry, std::string_view defaultValue) {
    std::optional<SettingValue> value = store.Read(names::kProfileKey, entry);
    if (value && value->type == SettingValue::Type::String) {
        return value->text;
    }
    // Unlike ReadRegistryNumber, a missing entry is not written back.
    return std::string(defaultValue);
}

bool WriteProfileString(SettingsStore& store, std::string_view entry, std::string_view value) {
    return store.Write(names::kProfileKey, entry, SettingValue::String(std::string(value)));
}

bool WriteProfileNumber(SettingsStore& store, std::string_view entry, int value) {
    return WriteProfileString(store, entry, std::to_string(value));
}

bool WriteProfileFlag(SettingsStore& store, std::string_view entry, int value) {
    return WriteProfileString(store, entry, value == 1 ? "1" : "0");
}

bool ReadProfileFlag(const SettingsStore& store, std::string_view entry) {
    // A missing entry reads as "0" and so as false, as does "01".
    return GetProfileString(store, entry) == "1";
}

std::string ProfileEntryName(int n) {
    char digits[16];
    // The width is a minimum: 7 gives "PROFILE07" and 100 gives "PROFILE100".
    std::snprintf(digits, sizeof digits, "%0*d", names::kProfileNameDigits, n);
    return std::string(names::kProfileNamePrefix) + digits;
}

}  // namespace tessel
