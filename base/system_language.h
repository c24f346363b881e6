// The system's default language as a Windows-style language id, taken on Linux from the locale of the messages
// (the first set of LC_ALL, LC_MESSAGES and LANG).
#pragma once

#include <cstdint>
#include <string_view>

namespace tessel {

// The language id of a POSIX locale name such as "fr_CA.UTF-8" or "de_DE@euro". A territory the table does not
// know gives the language's main id ("fr_DZ" gives French (France)); "C", "POSIX" and an empty name give English
// (United States); an unknown language gives 0.
uint32_t LanguageIdOfLocale(std::string_view localeName);

// The locale name that governs messages in the process environment: LC_ALL, else LC_MESSAGES, else LANG (the
// first one that is set and not empty); empty when none is.
std::string_view MessagesLocaleName();

// LanguageIdOfLocale(MessagesLocaleName()).
uint32_t SystemLanguageId();

}  // namespace tessel
