/*
 * Turns the locale named in the environment into a language id. The name is cut to language and
 * territory, brought to the table's letter case, then looked up as a pair and, failing that, by
 * language alone. Nothing is cached, so each call reads the environment again.
 */
#include "base/system_language.h"

#include <cstdlib>
#include <string>

namespace tessel {
namespace {

// Lookups compare exactly, so a row needs a lower-case language and an upper-case territory to be
// found.
struct LocaleRow {
    std::string_view locale;  // language, or language_TERRITORY
    uint32_t id;
};

// Language ids of the locales a desktop commonly runs with. The rows without a territory give a language's
// main id, used for territories that are not listed.
constexpr LocaleRow kLocaleTable[] = {
    {"en", 1033},     {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153},  {"en_ZA", 7177},  {"en_JM", 8201},  {"en_BZ", 10249}, {"en_TT", 11273}, {"en_PH", 13321},
    {"en_IN", 16393}, {"en_MY", 17417}, {"en_SG", 18441}, {"zh", 2052},     {"zh_CN", 2052},  {"zh_TW", 1028},
    {"zh_HK", 3076},  {"zh_SG", 4100},  {"zh_MO", 5124},  {"fr", 1036},     {"fr_FR", 1036},  {"fr_BE", 2060},
    {"fr_CA", 3084},  {"fr_CH", 4108},  {"fr_LU", 5132},  {"fr_MC", 6156},  {"fr_RE", 8204},  {"fr_CD", 9228},
    {"fr_SN", 10252}, {"fr_CM", 11276}, {"fr_CI", 12300}, {"fr_ML", 13324}, {"fr_MA", 14348}, {"fr_HT", 15372},
    {"de", 1031},     {"de_DE", 1031},  {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},  {"es", 3082},
    {"es_ES", 3082},  {"es_MX", 2058},  {"it", 1040},     {"it_IT", 1040},  {"it_CH", 2064},  {"pt", 1046},
    {"pt_BR", 1046},  {"pt_PT", 2070},  {"nl", 1043},     {"nl_NL", 1043},  {"nl_BE", 2067},  {"ja", 1041},
    {"ja_JP", 1041},  {"ko", 1042},     {"ko_KR", 1042},  {"ru", 1049},     {"ru_RU", 1049},  {"pl", 1045},
    {"pl_PL", 1045},  {"sv", 1053},     {"sv_SE", 1053},  {"tr", 1055},     {"tr_TR", 1055},  {"cs", 1029},
    {"cs_CZ", 1029},  {"da", 1030},     {"da_DK", 1030},  {"fi", 1035},     {"fi_FI", 1035},  {"nb", 1044},
    {"nb_NO", 1044},  {"el", 1032},     {"el_GR", 1032},  {"hu", 1038},     {"hu_HU", 1038},  {"uk", 1058},
    {"uk_UA", 1058},  {"ar", 1025},     {"he", 1037},     {"th", 1054},     {"vi", 1066},
};

uint32_t FindLocale(std::string_view name) {
    for (const LocaleRow& row : kLocaleTable) {
        if (row.locale == name) {
            return row.id;
        }
    }
    // No row has the id 0, so 0 can stand for "not found".
    return 0;
}

}  // namespace

uint32_t LanguageIdOfLocale(std::string_view localeName) {
    // language[_TERRITORY][.codeset][@modifier]
    std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    // Tested after the codeset is cut off, so "C.UTF-8" also gives 1033, but before any case
    // change, so a lower-case "c" is looked up as a language.
    if (name.empty() || name == "C" || name == "POSIX") {
        return 1033;
    }
    const size_t separator = name.find('_');
    // Without an underscore separator is npos, and substr then takes the whole name.
    std::string language(name.substr(0, separator));
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (separator != std::string_view::npos) {
        std::string territory(name.substr(separator + 1));
        for (char& c : territory) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        // "FR_ca.UTF-8" arrives here as "fr_CA" and gives 3084. "de_BE" has no row, so it falls
        // through to "de" and gives 1031.
        if (uint32_t id = FindLocale(language + "_" + territory); id != 0) {
            return id;
        }
    }
    return FindLocale(language);
}

std::string_view MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the next one is tried.
        if (value != nullptr && *value != '\0') {
            // The view points into the environment's own storage, so use it before that variable
            // is changed.
            return value;
        }
    }
    return {};
}

uint32_t SystemLanguageId() { return LanguageIdOfLocale(MessagesLocaleName()); }

}  // namespace tessel
