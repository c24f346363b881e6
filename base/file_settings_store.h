// The settings store on Linux: one INI-style text file per user. Each key is a section named by its path, each
// value a line "name=dword:0000040c" (32-bit number, hex) or "name=sz:text" (string). Characters that an INI
// line cannot hold are written as %XX. Every call opens, reads or writes, and closes the file, so nothing is
// cached and a value changed by another process is seen at the next read.
#pragma once

#include <filesystem>

#include "base/settings_store.h"

namespace tessel {

class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);

    std::optional<SettingValue> Read(std::string_view key, std::string_view name) const override;
    // Creates the file, and its folder (owner-only access), when missing.
    bool Write(std::string_view key, std::string_view name, const SettingValue& value) override;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// The store's file: "Morvane/settings.ini" under $XDG_CONFIG_HOME when that is an absolute path, else under
// $HOME/.config. Empty when neither gives an absolute folder. The arguments are the environment values (may be
// null).
std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home);
// The same from the process environment.
std::filesystem::path DefaultSettingsFilePath();

// The stored form of a value and back; exposed for the tests of the file format.
std::string EncodeSettingValue(const SettingValue& value);
SettingValue DecodeSettingValue(std::string_view stored);
std::string EncodeSettingName(std::string_view name);

}  // namespace tessel
