// Texts for tesselctl: the language file of the user's language, and the English text built in here for the
// keys tesselctl shows when that file lacks them (or is not installed).
#pragma once

#include <filesystem>
#include <string>

#include "base/language_text_source.h"
#include "base/settings_store.h"

namespace tessel::cli {

class CliTexts : public TextSource {
public:
    CliTexts(SettingsStore& store, const std::filesystem::path& programFolder);
    std::string Lookup(TextSection section, std::string_view key) const override;

private:
    LanguageTextSource language_;
};

// The built-in English text of key, or "#Error" when tesselctl has none.
std::string BuiltInText(TextSection section, std::string_view key);

}  // namespace tessel::cli
