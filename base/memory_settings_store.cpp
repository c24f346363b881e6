/*
 * Keeps settings in a map under a lower-cased key and name pair, so lookups ignore ASCII case.
 * Reads, writes and the test controls take the same mutex, which guards the map, the availability
 * flag and the write counter together.
 */
#include "base/memory_settings_store.h"

namespace tessel {
namespace {

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace

MemorySettingsStore::Location MemorySettingsStore::LocationOf(std::string_view key, std::string_view name) {
    return {AsciiLower(key), AsciiLower(name)};
}

std::optional<SettingValue> MemorySettingsStore::Read(std::string_view key, std::string_view name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!available_) {
        return std::nullopt;
    }
    auto found = values_.find(LocationOf(key, name));
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool MemorySettingsStore::Write(std::string_view key, std::string_view name, const SettingValue& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!available_) {
        return false;
    }
    // Creates the entry or replaces it whatever its old type. Rewriting an equal value still
    // counts as a write.
    values_[LocationOf(key, name)] = value;
    ++writeCount_;
    return true;
}

void MemorySettingsStore::SetAvailable(bool available) {
    // Stored values stay in the map while unavailable and can be read again afterwards.
    std::lock_guard<std::mutex> lock(mutex_);
    available_ = available;
}

int MemorySettingsStore::WriteCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeCount_;
}

}  // namespace tessel
