/*
 * Fetches interface texts by turning a language index into a file path and reading one key from a
 * section of that file. The public lookups differ only in the section name and share one helper,
 * which supplies the text shown for a missing key.
 */
#include "base/language_text.h"

#include "base/ini_file.h"
#include "base/language_table.h"
#include "base/settings_names.h"

namespace tessel {
namespace {

std::string LoadFromSection(const std::filesystem::path& programFolder, std::string_view section, std::string_view key,
                            int languageIndex) {
    return ReadIniString(LanguageFilePath(programFolder, languageIndex).string(), section, key, names::kMissingText);
}

}  // namespace

std::filesystem::path LanguageFilePath(const std::filesystem::path& programFolder, int languageIndex) {
    // Index 3 gives id 1036, hex 040C, hence "Lang040C.ini"; an index of 7 is treated as 0 and
    // gives "Lang0409.ini".
    return programFolder / LanguageFileName(LanguageIdOfIndex(languageIndex));
}

std::string LoadLangText(const std::filesystem::path& programFolder, std::string_view key, int languageIndex) {
    return LoadFromSection(programFolder, names::kTextSection, key, languageIndex);
}

std::string LoadLangLight(const std::filesystem::path& programFolder, std::string_view key, int languageIndex) {
    return LoadFromSection(programFolder, names::kLightSection, key, languageIndex);
}

std::string LoadLangMode(const std::filesystem::path& programFolder, std::string_view key, int languageIndex) {
    return LoadFromSection(programFolder, names::kModeSection, key, languageIndex);
}

std::string LoadLangSection(const std::filesystem::path& programFolder, TextSection section, std::string_view key,
                            int languageIndex) {
    switch (section) {
        case TextSection::Light: return LoadLangLight(programFolder, key, languageIndex);
        case TextSection::Mode: return LoadLangMode(programFolder, key, languageIndex);
        // Leaves the switch for the return below, which also catches a value outside the
        // enumerators.
        case TextSection::Text: break;
    }
    return LoadLangText(programFolder, key, languageIndex);
}

}  // namespace tessel
