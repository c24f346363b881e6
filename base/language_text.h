// Looking up a user-visible text by key in the language file of a language index. Each lookup opens the file,
// so a changed language or file is seen at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/text_source.h"

namespace tessel {

// programFolder/Lang%04X.ini for the language of index (an index outside 0..3 counts as 0).
std::filesystem::path LanguageFilePath(const std::filesystem::path& programFolder, int languageIndex);

// The text of key in section "TEXT", "LIGHT" or "MODE" of that file. A key present with an empty value gives an
// empty text; a missing key, section or file gives "#Error".
std::string LoadLangText(const std::filesystem::path& programFolder, std::string_view key, int languageIndex);
std::string LoadLangLight(const std::filesystem::path& programFolder, std::string_view key, int languageIndex);
std::string LoadLangMode(const std::filesystem::path& programFolder, std::string_view key, int languageIndex);

// The lookup of the section: LoadLangText, LoadLangLight or LoadLangMode.
std::string LoadLangSection(const std::filesystem::path& programFolder, TextSection section, std::string_view key,
                            int languageIndex);

}  // namespace tessel
