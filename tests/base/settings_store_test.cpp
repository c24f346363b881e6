/*
 * Checks typed settings kept under a key and a value name, first through the interface that the
 * memory and file stores share, then through the helpers built on it for the language id, registry
 * numbers and profile strings. The file tests also look past the store at the ini text, reading
 * what a write left there and placing hand-made text for it to parse. The language and registry
 * number lookups can write while reading, so the order of calls inside a test matters.
 */
#include "base/settings_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/file_settings_store.h"
#include "base/ini_file.h"
#include "base/language_choice.h"
#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using test::TempFolder;
using test::WriteText;
using Type = SettingValue::Type;

// The behaviour every store shares, run on the memory store and on the file store.
class StoreTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "memory") {
            store = std::make_unique<MemorySettingsStore>();
        } else {
            store = std::make_unique<FileSettingsStore>(folder.Path() / "config" / "Morvane" / "settings.ini");
        }
    }
    // Declared before the store because members are destroyed in reverse order: the folder
    // outlasts the store that points into it.
    TempFolder folder;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(StoreTest, KeepsTypedValuesApartAndComparesNamesWithoutCase) {
    EXPECT_EQ(store->Read(names::kOwnKey, "dwLanguageId"), std::nullopt);
    ASSERT_TRUE(store->Write(names::kOwnKey, "dwLanguageId", SettingValue::Number(0xFFFFFFFFu)));
    // The same value name under another key, as a string of digits. A store that ignored the key
    // or guessed the type from the text would mix up the two values read below.
    ASSERT_TRUE(store->Write(names::kProfileKey, "dwLanguageId", SettingValue::String("1036")));

    EXPECT_EQ(store->Read("software\\MORVANE", "DWLANGUAGEID"), SettingValue::Number(0xFFFFFFFFu));
    EXPECT_EQ(store->Read(names::kProfileKey, "dwlanguageid"), SettingValue::String("1036"));
    EXPECT_EQ(store->Read(names::kOwnKey, "Flip"), std::nullopt);
}

TEST_P(StoreTest, StringsSurviveWhatAnIniLineCannotHold) {
    const std::string awkward[] = {"", " padded ", "a=b;c#d[e]", "\"quoted\"", "two\nlines\r", "100%", "延迟"};
    for (const std::string& text : awkward) {
        // The text is its own value name too, so names have to survive the file as well as data
        // does; the empty text goes under "empty" instead.
        ASSERT_TRUE(store->Write(names::kProfileKey, text.empty() ? "empty" : text, SettingValue::String(text)));
    }
    for (const std::string& text : awkward) {
        EXPECT_EQ(store->Read(names::kProfileKey, text.empty() ? "empty" : text), SettingValue::String(text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values("memory", "file"));

TEST(FileSettingsStore, FileFormatAndOtherTypes) {
    TempFolder folder;
    const auto file = folder.Path() / "settings.ini";
    FileSettingsStore store(file);
    ASSERT_TRUE(store.Write(names::kOwnKey, "dwLanguageId", SettingValue::Number(1036)));
    // 1036 is 4 * 256 + 12, so 40c in hexadecimal, padded to eight digits. Reading the file apart
    // from the store pins the format on disk, not just the round trip.
    EXPECT_EQ(ReadIniString(file.string(), "Software\\Morvane", "dwLanguageId", ""), "dword:0000040c");

    // Hand-edited values that are not numbers the program wrote read as another type.
    WriteText(file, "[Software\\Morvane]\ndwLanguageId=sz:1036\nA=dword:xyz\nB=hex:01,02\nC=dword:123456789\n");
    // The arrow needs a value to be present, so these must read as Other and not as missing. A has
    // no hexadecimal digits, B has another prefix, and C has nine digits where 32 bits fill at
    // most eight.
    for (const char* name : {"A", "B", "C"}) {
        EXPECT_EQ(store.Read(names::kOwnKey, name)->type, Type::Other) << name;
    }
    // This store object wrote the value as a number before the file was replaced, so getting a
    // string shows that reads follow the file's present content.
    EXPECT_EQ(store.Read(names::kOwnKey, "dwLanguageId"), SettingValue::String("1036"));
}

TEST(FileSettingsStore, FirstLanguageLookupCreatesTheFileAndItsFolder) {
    TempFolder folder;
    const auto file = folder.Path() / "config" / "Morvane" / "settings.ini";
    FileSettingsStore store(file);
    // 3084 is 0xC0C and 1036 is 0x40C: both have the same low ten bits, the primary language
    // French, and differ in the sublanguage above them. The lookup also stores its result, as the
    // next check shows.
    EXPECT_EQ(GetLanguageId(store, 3084), 1036u);
    EXPECT_EQ(ReadIniString(file.string(), "Software\\Morvane", "dwLanguageId", ""), "dword:0000040c");
    // The mask drops the set-id and sticky bits; what remains must be the owner's alone, with
    // nothing for group or others.
    EXPECT_EQ((std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(GetLanguageId(store, 2052), 1036u);  // stored now: the system language no longer counts
}

TEST(FileSettingsStore, WithoutAFolderReadsFindNothingAndWritesFail) {
    FileSettingsStore store("");
    EXPECT_FALSE(store.Write(names::kOwnKey, "dwLanguageId", SettingValue::Number(1)));
    EXPECT_EQ(store.Read(names::kOwnKey, "dwLanguageId"), std::nullopt);
}

TEST(FileSettingsStore, PathFollowsXdgConfigHome) {
    EXPECT_EQ(SettingsFilePath("/x/cfg", "/home/u"), std::filesystem::path("/x/cfg/Morvane/settings.ini"));
    EXPECT_EQ(SettingsFilePath(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/Morvane/settings.ini"));
    EXPECT_EQ(SettingsFilePath("relative", "/home/u"), std::filesystem::path("/home/u/.config/Morvane/settings.ini"));
    EXPECT_EQ(SettingsFilePath(nullptr, nullptr), std::filesystem::path());
}

TEST(RegistryNumber, MissingOrOtherTypeWritesTheDefault) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadRegistryNumber(store, "dwLanguageId", 7), 7u);
    EXPECT_EQ(store.Read(names::kOwnKey, "dwLanguageId"), SettingValue::Number(7));

    ASSERT_TRUE(store.Write(names::kOwnKey, "dwLanguageId", SettingValue::String("1036")));
    // The string's digits are not converted: that would give 1036. The default 0 comes back and
    // replaces the string in the store.
    EXPECT_EQ(ReadRegistryNumber(store, "dwLanguageId", 0), 0u);
    EXPECT_EQ(store.Read(names::kOwnKey, "dwLanguageId"), SettingValue::Number(0));

    ASSERT_TRUE(WriteRegistryNumber(store, "dwLanguageId", 2052));
    EXPECT_EQ(ReadRegistryNumber(store, "dwLanguageId", 0), 2052u);
}

TEST(RegistryNumber, UnopenedStoreGivesTheDefault) {
    MemorySettingsStore store;
    store.SetAvailable(false);
    EXPECT_EQ(ReadRegistryNumber(store, "dwLanguageId", 5), 5u);
    EXPECT_FALSE(WriteRegistryNumber(store, "dwLanguageId", 1033));
    // Neither the default returned by the read nor the explicit write was counted as stored.
    EXPECT_EQ(store.WriteCount(), 0);
}

TEST(ProfileStrings, DefaultsFlagsAndNumbers) {
    MemorySettingsStore store;
    EXPECT_EQ(GetProfileString(store, "Flip"), "0");
    EXPECT_FALSE(ReadProfileFlag(store, "Flip"));

    struct Case {
        int given;
        const char* stored;
    };
    // Just the number 1 sets the flag. Other nonzero values such as 2 or -1 store "0", unlike a
    // C++ conversion to bool.
    for (Case c : {Case{1, "1"}, Case{0, "0"}, Case{2, "0"}, Case{7, "0"}, Case{-1, "0"}}) {
        ASSERT_TRUE(WriteProfileFlag(store, "Flip", c.given));
        EXPECT_EQ(GetProfileString(store, "Flip"), c.stored) << c.given;
        EXPECT_EQ(store.Read(names::kProfileKey, "Flip"), SettingValue::String(c.stored));
    }
    EXPECT_EQ(ProfileEntryName(0), "PROFILE00");
    EXPECT_EQ(ProfileEntryName(12), "PROFILE12");
    ASSERT_TRUE(WriteProfileNumber(store, ProfileEntryName(0), -3));
    EXPECT_EQ(GetProfileString(store, "PROFILE00"), "-3");
    ASSERT_TRUE(WriteProfileString(store, "PROFILE01", "Gaming"));
    EXPECT_EQ(GetProfileString(store, "profile01"), "Gaming");

    // A number stored where a string belongs reads as missing.
    ASSERT_TRUE(store.Write(names::kProfileKey, "Flip", SettingValue::Number(1)));
    // Converting the number would give "1", so this "0" is the default.
    EXPECT_EQ(GetProfileString(store, "Flip"), "0");
}

}  // namespace
}  // namespace tessel
