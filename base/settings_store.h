// The per-user settings store: typed values (32-bit numbers and strings) under keys named like registry paths,
// and the two places the program keeps settings in: its own key and the application profile section.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessel {

struct SettingValue {
    enum class Type {
        Number,  // 32-bit number
        String,
        Other,  // a value the program does not write (kept so that "another type" stays detectable)
    };
    Type type = Type::String;
    uint32_t number = 0;  // for Number
    std::string text;     // for String, and the stored form of Other

    static SettingValue Number(uint32_t value) { return {Type::Number, value, {}}; }
    static SettingValue String(std::string value) { return {Type::String, 0, std::move(value)}; }
    bool operator==(const SettingValue&) const = default;
};

// Keys ("Software\\Morvane") and value names compare without regard to ASCII case. Implementations are safe to
// call from several threads.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value name in key; nullopt when the key or the value is missing or the store cannot be read.
    virtual std::optional<SettingValue> Read(std::string_view key, std::string_view name) const = 0;
    // Sets name in key to value, creating the key when missing. False when the store cannot be written.
    virtual bool Write(std::string_view key, std::string_view name, const SettingValue& value) = 0;
};

// ---- The own key ("Software\\Morvane") ----

// The 32-bit number stored under name. When it is missing or of another type, the default is written as a 32-bit
// number (the result of that write is not reported) and returned.
uint32_t ReadRegistryNumber(SettingsStore& store, std::string_view name, uint32_t defaultValue);
bool WriteRegistryNumber(SettingsStore& store, std::string_view name, uint32_t value);

// ---- The application profile section ("PROFILES"); all values are strings ----

// The string stored under entry; defaultValue ("0" unless given) when it is missing or not a string.
std::string GetProfileString(const SettingsStore& store, std::string_view entry, std::string_view defaultValue = "0");
bool WriteProfileString(SettingsStore& store, std::string_view entry, std::string_view value);
// A number written as decimal text.
bool WriteProfileNumber(SettingsStore& store, std::string_view entry, int value);
// A yes/no choice written as "0" or "1"; any value other than 1 is written as "0".
bool WriteProfileFlag(SettingsStore& store, std::string_view entry, int value);
// True only when the stored string is "1".
bool ReadProfileFlag(const SettingsStore& store, std::string_view entry);
// The entry name of profile number n: "PROFILE00", "PROFILE01", ...
std::string ProfileEntryName(int n);

}  // namespace tessel
