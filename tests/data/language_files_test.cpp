// The four language files beside the program carry every text the program looks up, with the format
// conversions their callers pass and nothing a lookup could not hold.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/ini_file.h"
#include "tests/data/expected_lists.h"
#include "tests/data/source_scan.h"

namespace tessel::datatest {
namespace {

const char* const kLanguageFiles[] = {"Lang0409.ini", "Lang0804.ini", "Lang0404.ini", "Lang040C.ini"};
// Given as the default for a lookup, so it comes back when the key is absent, and an empty text
// can still be told apart. The control character keeps it from matching a real text.
constexpr const char* kMissing = "\x01missing";
constexpr std::size_t kLookupBufferChars = 259;  // lookups read into 260 characters, terminator included

// Counts the bytes that don't continue a UTF-8 sequence: C3 A9 is one code point, because A9 has
// the top bits 10 and is skipped.
size_t CodePoints(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The printf conversions of a text, e.g. "d" and "s"; "%%" counts as none, a stray "%" as "?".
std::vector<std::string> Conversions(const std::string& text) {
    // Group 1 takes flags, width, precision and length, group 2 the type letter, so "%03X" gives
    // "X". A space is a flag: "5% of" counts as "o", just as printf would read it, while "5%." has
    // no letter and gives "?".
    static const std::regex conversion(R"(%([-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|z)?)([a-zA-Z%])?)");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it) {
        const std::string type = (*it)[2];
        if (type == "%") continue;
        found.push_back(type.empty() ? "?" : type);
    }
    return found;
}

void ExpectKeyPresent(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& origin) {
    // An absent key gives kMissing, which is not empty, so it fails the first check only. Neither
    // check stops the test, so one run lists all the faulty keys.
    const std::string value = ReadIniString(ProgramPath(file), section, key, kMissing);
    EXPECT_NE(value, kMissing) << file << " lacks [" << section << "] " << key << " (" << origin << ")";
    EXPECT_FALSE(value.empty()) << file << " has an empty [" << section << "] " << key;
}

TEST(LanguageFiles, HaveEveryExpectedKey) {
    const auto expected = ReadExpectedList(SourcePath("tests/data/expected_language_keys.txt"));
    // A list that can't be read comes back empty, and the loops below would then pass without
    // checking a key. A name placed before the first section would add a fourth group and fail
    // here too.
    ASSERT_EQ(expected.size(), 3u) << "sections TEXT, LIGHT and MODE";
    for (const char* file : kLanguageFiles)
        for (const auto& [section, keys] : expected)
            for (const ExpectedName& key : keys) ExpectKeyPresent(file, section, key.name, "expected list");
}

TEST(LanguageFiles, HaveEveryKeyTheSourcesLookUp) {
    size_t lookups = 0;
    for (const auto& source : ProgramSources(TESSEL_SOURCE_DIR)) {
        // Each lookup found in a source is checked against the four files, and the source path
        // goes along as the origin to show in a failure.
        for (const LanguageLookup& l : ScanLanguageLookups(ReadWholeFile(source))) {
            ++lookups;
            for (const char* file : kLanguageFiles) ExpectKeyPresent(file, l.section, l.key, source.string());
        }
    }
    // The program looks texts up in many places; finding none means the scan no longer matches the code.
    EXPECT_GT(lookups, 10u);
}

TEST(LanguageFiles, AgreeOnTheirKeys) {
    for (const char* section : {"TEXT", "LIGHT", "MODE"}) {
        // The English file serves as the yardstick: the sets must be equal, so an extra key fails
        // as well as a lacking one.
        const auto english = ReadIniKeys(ProgramPath("Lang0409.ini"), section);
        ASSERT_FALSE(english.empty()) << section;
        const std::set<std::string> reference(english.begin(), english.end());
        for (const char* file : kLanguageFiles) {
            const auto keys = ReadIniKeys(ProgramPath(file), section);
            EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), reference) << file << " [" << section << "]";
            // A set holds a key once, so a key that ReadIniKeys returns twice leaves the sets
            // equal but makes this count one higher. The English file is compared with its own
            // set, which lets this line catch a repeat there as well.
            EXPECT_EQ(keys.size(), reference.size()) << file << " repeats a key in [" << section << "]";
        }
    }
}

TEST(LanguageFiles, FormatTextsCarryExactlyTheirConversions) {
    // Texts used as formats, with the conversions their callers pass; every other text must have none.
    const std::map<std::string, std::vector<std::string>> formats = {{"UNKNOWN_KEY", {"d"}},
                                                                     {"PROFILE_FORMAT_ERROR", {"s"}},
                                                                     {"PROFILE_LOAD_FILE_PROMPT", {"s"}},
                                                                     {"SERVICE_RESTORE_NOT_SENT", {"s"}},
                                                                     {"OPENRGB_SERVER_FAILED", {"s"}},
                                                                     {"MAIN_KEYBOARD_IN_USE", {"s"}},
                                                                     {"MACRO_ERR_MAX", {"d"}},
                                                                     {"MACRO_ACTION_ERR_DELAY_MAX", {"d"}},
                                                                     {"RULES_DAMAGED_RULE", {"d"}},
                                                                     {"RULES_MISSING_RULE", {"d"}},
                                                                     {"RULES_TOO_MANY", {"d"}},
                                                                     {"RULES_FIELD_TOO_LONG", {"d"}},
                                                                     {"RULES_LIST_FULL", {"d"}},
                                                                     {"RULES_NO_SUCH_RULE", {"d"}},
                                                                     {"RULES_SWITCH_REFUSED", {"d"}},
                                                                     {"WATCHER_EXTENSION_MISSING", {"s"}},
                                                                     {"WATCHER_EXTENSION_DISABLED", {"s"}},
                                                                     {"WATCHER_EXTENSION_FAILED", {"s"}},
                                                                     {"RULES_DLG_PROFILE", {"d"}},
                                                                     {"RULES_DLG_WATCHER", {"s"}},
                                                                     {"RULES_DLG_NO_WATCHER", {"s"}}};
    for (const char* file : kLanguageFiles)
        for (const char* section : {"TEXT", "LIGHT", "MODE"})
            for (const std::string& key : ReadIniKeys(ProgramPath(file), section)) {
                const auto it = formats.find(key);
                // The table applies to TEXT only; a key of the same name in LIGHT or MODE must
                // have no conversion. The order counts too, as the lists are compared element by
                // element.
                const std::vector<std::string> want =
                    (it != formats.end() && std::string(section) == "TEXT") ? it->second : std::vector<std::string>{};
                EXPECT_EQ(Conversions(ReadIniString(ProgramPath(file), section, key, "")), want)
                    << file << " [" << section << "] " << key;
            }
}

// The limit is checked in code points, not bytes: 100 CJK characters of three bytes each count as
// 100 and not 300.
TEST(LanguageFiles, TextsFitTheLookupBuffer) {
    for (const char* file : kLanguageFiles)
        for (const char* section : {"TEXT", "LIGHT", "MODE"})
            for (const std::string& key : ReadIniKeys(ProgramPath(file), section))
                EXPECT_LE(CodePoints(ReadIniString(ProgramPath(file), section, key, "")), kLookupBufferChars)
                    << file << " [" << section << "] " << key;
}

TEST(LanguageFiles, RecordDelayTextIsAUsableSettingName) {
    // The text names the per-language value of the record-delay option in the program's settings.
    for (const char* file : kLanguageFiles) {
        const std::string name = ReadIniString(ProgramPath(file), "TEXT", "MACRO_ACTION_RECORD_DELAY", "");
        EXPECT_FALSE(name.empty()) << file;
        // In an ini file = ends a name, brackets enclose a section and a line break ends the
        // entry, so a name with one of them could not be read back whole.
        EXPECT_EQ(name.find_first_of("/\\=[]\r\n"), std::string::npos) << file << ": " << name;
    }
}

TEST(SourceScan, FindsLookupsPlacementsAndPictures) {
    // The sample mixes calls, key tables and picture lists as the scans may meet them in program
    // code. "KEY_%03X" is there to be passed over, which the count of six lookups checks.
    const std::string sample = R"(
        ShowMessage(texts.Text("MAIN_PROMPT_DEFAULT"));
        auto t = LoadLangText("MAIN_CAPTION", index);
        label->setText(LangLight("Speed", index));
        auto m = source.Lookup(TextSection::Mode, "12");
        const KeyInfo rows[] = {{0x1B, "IDS_KEYBOARD_ESC"}, {0xAD, "MEDIA_MUTE_8"}};
        PlaceImageButton(*ok, file, "BUTTONINFO",
                         "CONTROL_OK", faces);
        MoveControlTo(*pic, file, kSection, "CONTROL_BLFXLStaPic2");
        PlaceImageButtonSplit(*arrow, file, "BUTTONINFO", "LEFT_ARROW", "BUTTONINFO2", key, arrows);
        std::snprintf(buf, sizeof buf, "KEY_%03X", record);
        const char* pictures[] = {"Skins/main_normal.jpg", "Skins\\Arrow.jpg", "dengup.bmp", "jdt%d.bmp"};
    )";
    const auto lookups = ScanLanguageLookups(sample);
    ASSERT_EQ(lookups.size(), 6u);
    EXPECT_EQ(lookups[0].key, "MAIN_PROMPT_DEFAULT");
    EXPECT_EQ(lookups[0].section, "TEXT");
    EXPECT_EQ(lookups[1].key, "MAIN_CAPTION");
    EXPECT_EQ(lookups[2].section, "LIGHT");
    EXPECT_EQ(lookups[2].key, "Speed");
    EXPECT_EQ(lookups[3].section, "MODE");
    EXPECT_EQ(lookups[3].key, "12");
    EXPECT_EQ(lookups[4].key, "IDS_KEYBOARD_ESC");
    EXPECT_EQ(lookups[5].key, "MEDIA_MUTE_8");
    // CONTROL_OK stands on the line after its call, so the scan has to cross line breaks. The
    // section names BUTTONINFO and BUTTONINFO2 must not be taken for placements.
    EXPECT_EQ(ScanSkinPlacements(sample),
              (std::vector<std::string>{"CONTROL_OK", "CONTROL_BLFXLStaPic2", "LEFT_ARROW"}));
    // Folders are cut off after either kind of slash, and "jdt%d.bmp" is left out because it is a
    // pattern and names no single picture.
    EXPECT_EQ(ScanPictureNames(sample), (std::vector<std::string>{"main_normal.jpg", "Arrow.jpg", "dengup.bmp"}));
}

}  // namespace
}  // namespace tessel::datatest
