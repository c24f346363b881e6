/*
 * Answers a text lookup from the language file first and falls back on a small English table
 * compiled into the program. A text that neither source has comes back as the marker "#Error", so
 * a caller has one value to test for.
 */
#include "cli/cli_texts.h"

#include <array>
#include <utility>

namespace tessel::cli {

namespace {

// Lookup recognises a missing text by comparing with this string, so the fallback works only while
// the language source reports a missing key with the same marker.
constexpr const char* kMissing = "#Error";

struct BuiltIn {
    std::string_view key;
    std::string_view text;
};

// English texts of the keys tesselctl's operations may show.
constexpr std::array<BuiltIn, 8> kBuiltInTexts{{
    {"MAIN_DEFAULT_MATRIX_NEEDED",
     "The keyboard's default key layout could not be read, so nothing was sent or saved. Reconnect the keyboard "
     "and try again."},
    {"PROFILE_FORMAT_ERROR", "%s is not a valid configuration file."},
    {"MAIN_PROMPT_INPORT", "The configuration could not be imported."},
    {"EXTRA_PROFILE_SPACE_TIGHT", "The keyboard's memory is nearly full: the macros were stored without their names."},
    {"EXTRA_MACRO_TOO_LONG", "The macros do not fit in the keyboard's memory. Nothing was sent."},
    {"MACRO_NEW_PREFIX", "Macro "},
    {"MAIN_KEYBOARD_IN_USE", "The keyboard is in use by %s. Try again once it has finished."},
    {"MAIN_KEYBOARD_IN_USE_UNNAMED", "The keyboard is in use by another program. Try again once it has finished."},
}};

}  // namespace

std::string BuiltInText(TextSection section, std::string_view key) {
    // The table holds keys of the Text section; the same key asked for in another section counts
    // as missing.
    if (section != TextSection::Text) return kMissing;
    for (const BuiltIn& entry : kBuiltInTexts) {
        if (entry.key == key) return std::string(entry.text);
    }
    return kMissing;
}

CliTexts::CliTexts(SettingsStore& store, const std::filesystem::path& programFolder)
    : language_(store, programFolder) {}

std::string CliTexts::Lookup(TextSection section, std::string_view key) const {
    std::string text = language_.Lookup(section, key);
    // Only the exact marker leads to the table; an empty text from the language file is returned
    // as it is.
    if (text == kMissing) return BuiltInText(section, key);
    return text;
}

}  // namespace tessel::cli
