/*
 * Checks how the program picks its language and finds its texts. A system language id, taken from
 * the locale variables, is mapped to one of four shipped languages and stored at the first lookup;
 * from then on the stored number decides. That number gives an index, the index a file name, and
 * the file the text, with #Error for what is missing. LanguageTextSource joins these steps and
 * goes through them again at every lookup.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/language_choice.h"
#include "base/language_table.h"
#include "base/language_text.h"
#include "base/language_text_source.h"
#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "base/system_language.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using test::TempFolder;
using test::WriteText;

std::optional<SettingValue> StoredLanguage(const MemorySettingsStore& store) {
    return store.Read(names::kOwnKey, names::kLanguageIdValue);
}

// The low ten bits of an id name the language: 3084 is 0x0C0C and 58380 is 0xE40C, both with 0x0C
// for French, so both become 1036 (0x040C). Chinese needs the region as well, since 3076 goes to
// Traditional and 4100 to Simplified. Each case needs a fresh store, because the first lookup
// writes to it.
TEST(LanguageChoice, SystemLanguageIsMappedAndStoredOnFirstLookup) {
    struct Case {
        const char* name;
        uint32_t system;
        uint32_t chosen;
        int index;
    };
    const Case cases[] = {
        {"French (Canada) writes French", 3084, 1036, 3},
        {"German: not shipped, English is stored", 1031, 1033, 0},
        {"Chinese (PRC)", 2052, 2052, 1},
        {"Chinese (Taiwan)", 1028, 1028, 2},
        {"French (France)", 1036, 1036, 3},
        {"English (United Kingdom) writes English", 2057, 1033, 0},
        {"French (North Africa) writes French", 58380, 1036, 3},
        {"French (Caribbean) writes French", 7180, 1036, 3},
        {"Chinese (Hong Kong) writes Traditional", 3076, 1028, 2},
        {"Chinese (Singapore) writes Simplified", 4100, 2052, 1},
        {"no system language: English", 0, 1033, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        EXPECT_EQ(GetLanguageIndex(store, c.system), c.index);
        EXPECT_EQ(StoredLanguage(store), SettingValue::Number(c.chosen));
        // Once stored, the system language no longer matters.
        EXPECT_EQ(GetLanguageId(store, 2052), c.chosen);
    }
}

// Unlike a system language of 1031, which is stored as 1033, a number already in the store is
// returned and kept as it is. Only its index falls back to 0, English.
TEST(LanguageChoice, StoredValueIsKeptEvenWithoutAFile) {
    MemorySettingsStore store;
    ASSERT_TRUE(WriteRegistryNumber(store, names::kLanguageIdValue, 1031));
    EXPECT_EQ(GetLanguageId(store, 3084), 1031u);
    EXPECT_EQ(GetLanguageIndex(store, 3084), 0);
    EXPECT_EQ(StoredLanguage(store), SettingValue::Number(1031));
}

// The text 2052 is not parsed as a number; if it were, the result would be 2052 and not the 1036
// that comes from 3084.
TEST(LanguageChoice, OtherTypeIsOverwrittenAndTheSystemLanguageDecides) {
    MemorySettingsStore store;
    ASSERT_TRUE(store.Write(names::kOwnKey, names::kLanguageIdValue, SettingValue::String("2052")));
    EXPECT_EQ(GetLanguageId(store, 3084), 1036u);
    EXPECT_EQ(StoredLanguage(store), SettingValue::Number(1036));
}

// With nothing stored by the first call, the second one follows its own argument instead of
// repeating 1036.
TEST(LanguageChoice, UnopenedStoreFollowsTheSystemOnEveryCall) {
    MemorySettingsStore store;
    store.SetAvailable(false);
    EXPECT_EQ(GetLanguageId(store, 3084), 1036u);
    EXPECT_EQ(GetLanguageId(store, 2052), 2052u);
}

// The name holds the id as four upper-case hexadecimal digits: 1036 is 0x040C. An index outside 0
// to 3 gives English.
TEST(LanguageTable, FileNamesAndIndices) {
    EXPECT_EQ(LanguageFileName(1036), "Lang040C.ini");
    EXPECT_EQ(LanguageFileName(1033), "Lang0409.ini");
    EXPECT_EQ(LanguageIdOfIndex(3), 1036u);
    EXPECT_EQ(LanguageIdOfIndex(4), 1033u);
    EXPECT_EQ(LanguageIdOfIndex(-1), 1033u);
    EXPECT_EQ(LanguageFilePath("/opt/tessel", 1), std::filesystem::path("/opt/tessel/Lang0804.ini"));
}

TEST(SystemLanguage, LocaleNamesGiveLanguageIds) {
    struct Case {
        const char* locale;
        uint32_t id;
    };
    // Letter case, encoding and modifier do not matter. A French region without an entry of its
    // own, as fr_DZ, gives plain French, 1036. An unknown language gives 0, which GetLanguageIndex
    // then turns into English.
    const Case cases[] = {
        {"fr_CA.UTF-8", 3084}, {"de_DE@euro", 1031}, {"zh_TW.UTF-8", 1028},
        {"zh_CN", 2052},       {"en_GB.utf8", 2057}, {"fr_DZ.UTF-8", 1036},
        {"FR_be", 2060},       {"C", 1033},          {"POSIX", 1033},
        {"C.UTF-8", 1033},     {"", 1033},           {"xx_YY", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;
    }
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned. wasSet keeps an unset variable apart from an empty one.
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        // Undone in reverse, since one name may be set several times. The test below sets LC_ALL
        // three times, and only the first entry saved for it holds the value from before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
    }

private:
    struct Saved {
        std::string name;
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// An empty LC_ALL counts as unset, so LC_MESSAGES decides first. The id comes back unmapped: 1031
// for German, although no German file is shipped.
TEST(SystemLanguage, MessagesLocaleTakesLcAllThenLcMessagesThenLang) {
    ScopedEnvironment environment;
    environment.Set("LC_ALL", "");
    environment.Set("LC_MESSAGES", "fr_CA.UTF-8");
    environment.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(SystemLanguageId(), 3084u);
    environment.Set("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(SystemLanguageId(), 1028u);
    environment.Set("LC_ALL", nullptr);
    environment.Set("LC_MESSAGES", nullptr);
    EXPECT_EQ(SystemLanguageId(), 1031u);
}

// Only the files for index 0 (English) and 3 (French) exist, so index 1 serves as the missing
// file.
class LanguageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText(folder.Path() / "Lang0409.ini",
                  "[TEXT]\nMAIN_CAPTION=Tessel\nEMPTY_TEXT=\n[LIGHT]\nSpeed=Speed\n[MODE]\n5=Wave\n");
        WriteText(folder.Path() / "Lang040C.ini",
                  "[TEXT]\nMAIN_CAPTION=Tessel (français)\n[LIGHT]\nSpeed=Vitesse\n[MODE]\n5=Vague\n");
    }
    TempFolder folder;
};

TEST_F(LanguageFilesTest, LookupsBySectionWithFallbackText) {
    const auto& dir = folder.Path();
    EXPECT_EQ(LoadLangText(dir, "MAIN_CAPTION", 0), "Tessel");
    EXPECT_EQ(LoadLangText(dir, "main_caption", 3), "Tessel (français)");
    EXPECT_EQ(LoadLangLight(dir, "Speed", 3), "Vitesse");
    EXPECT_EQ(LoadLangMode(dir, "5", 0), "Wave");
    EXPECT_EQ(LoadLangText(dir, "EMPTY_TEXT", 0), "");          // present but empty
    EXPECT_EQ(LoadLangText(dir, "NO_SUCH_KEY", 0), "#Error");   // missing key
    EXPECT_EQ(LoadLangText(dir, "Speed", 0), "#Error");         // key of another section
    EXPECT_EQ(LoadLangText(dir, "MAIN_CAPTION", 1), "#Error");  // missing file
    EXPECT_EQ(LoadLangText(dir, "MAIN_CAPTION", 9), "Tessel");  // index out of range reads English
}

TEST_F(LanguageFilesTest, TextSourceFollowsTheStoredLanguageAtEveryLookup) {
    MemorySettingsStore store;
    LanguageTextSource texts(store, folder.Path(), [] { return uint32_t{3084}; });
    EXPECT_EQ(texts.Text("MAIN_CAPTION"), "Tessel (français)");
    EXPECT_EQ(StoredLanguage(store), SettingValue::Number(1036));
    EXPECT_EQ(texts.Lookup(TextSection::Mode, "5"), "Vague");

    // The store changes under a live texts object, so a language remembered from the first lookup
    // would still give Vitesse here.
    ASSERT_TRUE(WriteRegistryNumber(store, names::kLanguageIdValue, 1031));  // set by hand: English file
    EXPECT_EQ(texts.Lookup(TextSection::Light, "Speed"), "Speed");
    EXPECT_EQ(texts.Text("NO_SUCH_KEY"), "#Error");
    EXPECT_EQ(StoredLanguage(store), SettingValue::Number(1031));
}

}  // namespace
}  // namespace tessel
