/*
 * Answers text lookups for the program in the current language, working the language index out
 * afresh for a lookup rather than storing it.
 */
#include "ui/framework/language_text_source.h"

#include "ui/framework/language_choice.h"
#include "ui/framework/language_text.h"
#include "ui/framework/system_language.h"

namespace tessel {

// An empty systemLanguage would throw when called, so SystemLanguageId takes its place.
LanguageTextSource::LanguageTextSource(SettingsStore& store, std::filesystem::path programFolder,
                                       SystemLanguage systemLanguage)
    : store_(store),
      programFolder_(std::move(programFolder)),
      systemLanguage_(systemLanguage ? std::move(systemLanguage) : SystemLanguage(SystemLanguageId)) {}

int LanguageTextSource::CurrentLanguageIndex() const { return GetLanguageIndex(store_, systemLanguage_()); }

std::string LanguageTextSource::Lookup(TextSection section, std::string_view key) const {
    const int index = CurrentLanguageIndex();
    switch (section) {
    case TextSection::Light:
        return LoadLangLight(programFolder_, key, index);
    case TextSection::Mode:
        return LoadLangMode(programFolder_, key, index);
    // Leaves the switch for the shared return below, which also catches a value outside the listed
    // sections.
    case TextSection::Text:
        break;
    }
    return LoadLangText(programFolder_, key, index);
}

}  // namespace tessel
