// The program's TextSource: every lookup asks the settings for the current language and reads that language's
// file beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/settings_store.h"
#include "base/text_source.h"

namespace tessel {

class LanguageTextSource : public TextSource {
public:
    using SystemLanguage = std::function<uint32_t()>;

    // store must outlive this object. systemLanguage gives the system language id while none is stored; by
    // default the locale's (SystemLanguageId).
    LanguageTextSource(SettingsStore& store, std::filesystem::path programFolder, SystemLanguage systemLanguage = {});

    std::string Lookup(TextSection section, std::string_view key) const override;

    // The language index that lookups use now.
    int CurrentLanguageIndex() const;

private:
    SettingsStore& store_;
    std::filesystem::path programFolder_;
    SystemLanguage systemLanguage_;
};

}  // namespace tessel
