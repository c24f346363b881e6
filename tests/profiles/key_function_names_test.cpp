// What a remapped key does, in tesselctl's names: the short form a key of the keyboard map shows and the full one.
#include "profiles/key_function_names.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/key_codes.h"
#include "config/key_functions.h"
#include "profiles/config_names.h"

namespace tessel {
namespace {

// Limit in characters for the short form of each named key, which has to fit on a drawn key. It is
// not a limit on NameKeyFunction as a whole: a code without a name falls back to text such as "key
// 511", which is longer.
constexpr std::size_t kLongestShortName = 5;

TEST(KeyFunctionNames, EachKindOfRecordHasAShortAndAFullName) {
    // Macro 3 is the only one in the list, so a record with value 3 finds the name "Combo", while
    // a record with value 9 has to fall back to its bare number.
    std::vector<MacroRecord> macros(1);
    macros[0].macroId = 3;
    SetMacroName(macros[0], u"Combo");
    struct Case {
        const char* name;
        KeyRecord record;
        const char* shortName;
        const char* fullName;
    };
    // Device functions are stored from 0 and shown from 1, so value 2 reads "Fn3". Macro ids are
    // shown as stored.
    const Case cases[] = {
        {"another key", {KindKey, 0, 0x030}, "B", "B"},
        {"a mouse button", {KindKey, 0, 0x171}, "LMB", "Left button"},
        {"a long key name", {KindKey, 0, 0x15B}, "LWin", "Left Windows"},
        {"a G key", {KindKey, 0, kGKeyCodeBase}, "G1", "G1 (bank A)"},
        {"a key code without a name", {KindKey, 0, 0x1FF}, "key 511", "key 511"},
        {"media: mute", {KindMedia, 0, 7}, "Mute", "Mute"},
        {"media out of range", {KindMedia, 0, 99}, "?", "media 99"},
        {"a macro", {KindMacro, 0, 3}, "M3", "macro Combo (id 3)"},
        {"a macro that is gone", {KindMacro, 0, 9}, "M9", "macro 9"},
        {"disabled", {KindDisabled, 0, 0}, "Off", "disabled"},
        {"device function 3", {KindFunction, 0, 2}, "Fn3", "device function 3"},
        {"an unknown kind", {42, 0, 0}, "?", "kind 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<KeyFunctionName> name = NameKeyFunction(c.record, macros);
        // Has to be an ASSERT, because the next lines dereference the optional.
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->shortName, c.shortName);
        EXPECT_EQ(name->fullName, c.fullName);
    }
    EXPECT_FALSE(NameKeyFunction(KeyRecord{}, macros).has_value()) << "a default key shows no second name";
}

TEST(KeyFunctionNames, EveryKeyAndMediaNameHasAShortFormThatFitsOnAKey) {
    // The sweep ends with the last G key slot, and codes that KeyCodeName leaves empty are
    // skipped.
    for (uint16_t code = 1; code < kGKeyCodeBase + kGKeySlotCount; ++code) {
        const std::string name = KeyCodeName(code);
        if (name.empty()) continue;
        const std::string shortName = ShortKeyName(name);
        EXPECT_FALSE(shortName.empty()) << name;
        EXPECT_LE(shortName.size(), kLongestShortName) << name << " -> " << shortName;
    }
}

}  // namespace
}  // namespace tessel
