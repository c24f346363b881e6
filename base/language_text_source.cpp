/*
 * Answers text lookups in the current language, working out the language index anew for each one;
 * a lookup can therefore write to the settings store when no language is stored yet.
 */
#include "base/language_text_source.h"

#include "base/language_choice.h"
#include "base/language_text.h"
#include "base/system_language.h"

namespace tessel {

// An empty systemLanguage is replaced by SystemLanguageId, so CurrentLanguageIndex can call it
// unchecked.
LanguageTextSource::LanguageTextSource(SettingsStore& store, std::filesystem::path programFolder,
                                       SystemLanguage systemLanguage)
    : store_(store),
      programFolder_(std::move(programFolder)),
      systemLanguage_(systemLanguage ? std::move(systemLanguage) : SystemLanguage(SystemLanguageId)) {}

int LanguageTextSource::CurrentLanguageIndex() const { return GetLanguageIndex(store_, systemLanguage_()); }

std::string LanguageTextSource::Lookup(TextSection section, std::string_view key) const {
    return LoadLangSection(programFolder_, section, key, CurrentLanguageIndex());
}

}  // namespace tessel
