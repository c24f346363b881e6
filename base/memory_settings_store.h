// A settings store held in memory, for tests: starts empty, forgets everything when destroyed, and can play a
// store that cannot be opened.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "base/settings_store.h"

namespace tessel {

class MemorySettingsStore : public SettingsStore {
public:
    std::optional<SettingValue> Read(std::string_view key, std::string_view name) const override;
    bool Write(std::string_view key, std::string_view name, const SettingValue& value) override;

    // While unavailable, reads find nothing and writes fail, as with a key that could not be opened.
    void SetAvailable(bool available);
    // Number of successful writes so far.
    int WriteCount() const;

private:
    using Location = std::pair<std::string, std::string>;  // key and name, lower-cased
    static Location LocationOf(std::string_view key, std::string_view name);

    mutable std::mutex mutex_;
    std::map<Location, SettingValue> values_;
    bool available_ = true;
    int writeCount_ = 0;
};

}  // namespace tessel
