/*
 * Checks reading and writing of INI files: lookups with a default, integer parsing, key and
 * section listing, and writes that change one section and keep the rest. The fixture writes the
 * same sample file before each test, and most tests write through the functions and then read back
 * through them or compare the raw text. The rules that tie both sides together are that names
 * ignore letter case, the first of several equal keys counts, and a refused or failed write leaves
 * the file as it was.
 */
#include "base/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;
using ::testing::ElementsAre;

// Mixes the forms the reader must cope with: a byte-order mark, a comment, LF line ends in [TEXT]
// and CRLF in [Mode2]. The keys of [Mode2] are not in alphabetical order, so a listing in file
// order can be told from a sorted one.
constexpr const char* kSample =
    "\xEF\xBB\xBF; comment line\n"
    "[TEXT]\n"
    "MAIN_CAPTION=Tessel\n"
    "EMPTY=\n"
    "  Spaced Key  =  spaced value  \n"
    "QUOTED=\"  keep blanks  \"\n"
    "UNICODE=键盘\n"
    "[Mode2]\r\n"
    "tool=7\r\n"
    "105=0,128,255,1\r\n"
    "count= -42abc\r\n"
    "word=abc\r\n"
    "huge=99999999999\r\n"
    "tiny=-99999999999\r\n";

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteText(path, kSample); }
    // Must stay declared before path, whose initializer calls folder.File: members are initialized
    // in declaration order.
    TempFolder folder;
    std::string path = folder.File("sample.ini");
};

// The default is the visible text #Error, so a key that is present but empty can be told from a
// missing one. For QUOTED only the quotes go and the two blanks on each side stay, while the
// unquoted blanks of Spaced Key are trimmed.
TEST_F(IniFileTest, ReadsValuesWithPrivateProfileSemantics) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"plain value", "TEXT", "MAIN_CAPTION", "Tessel"},
        {"case-insensitive section and key", "text", "main_caption", "Tessel"},
        {"present but empty: empty, not the default", "TEXT", "EMPTY", ""},
        {"missing key: default", "TEXT", "MISSING", "#Error"},
        {"missing section: default", "NOSECTION", "MAIN_CAPTION", "#Error"},
        {"blanks around names and value are not part of them", "TEXT", "Spaced Key", "spaced value"},
        {"outer double quotes are removed", "TEXT", "QUOTED", "  keep blanks  "},
        {"UTF-8 after a byte-order mark", "TEXT", "UNICODE", "键盘"},
        {"CRLF line ends", "MODE2", "105", "0,128,255,1"},
        {"empty key: default", "TEXT", "", "#Error"},
        {"empty section: default", "", "MAIN_CAPTION", "#Error"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadIniString(path, c.section, c.key, "#Error"), c.expected) << c.name;
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    const std::string missing = folder.File("none.ini");
    EXPECT_EQ(ReadIniString(missing, "TEXT", "MAIN_CAPTION", "#Error"), "#Error");
    EXPECT_EQ(ReadIniInt(missing, "Mode2", "tool", 9), 9);
    EXPECT_TRUE(ReadIniKeys(missing, "TEXT").empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// For count the blank is skipped, -42 is read and reading stops at the letter a. Values beyond int
// are clamped, so 99999999999 gives 2147483647. An empty value counts as no number and gives the
// default, whereas ReadIniString returns it as empty text.
TEST_F(IniFileTest, ReadsLeadingIntegers) {
    struct Case {
        const char* name;
        const char* key;
        int defaultValue;
        int expected;
    };
    const Case cases[] = {
        {"number", "tool", 0, 7},
        {"leading number of a longer value", "count", 0, -42},
        {"not a number: default", "word", 5, 5},
        {"missing key: default", "missing", 3, 3},
        {"too large: the largest int", "huge", 0, INT_MAX},
        {"too small: the smallest int", "tiny", 0, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadIniInt(path, "Mode2", c.key, c.defaultValue), c.expected) << c.name;
    EXPECT_EQ(ReadIniInt(path, "TEXT", "EMPTY", 11), 11);
}

TEST_F(IniFileTest, ListsKeysInFileOrder) {
    EXPECT_THAT(ReadIniKeys(path, "mode2"), ElementsAre("tool", "105", "count", "word", "huge", "tiny"));
    EXPECT_TRUE(ReadIniKeys(path, "NOSECTION").empty());
}

TEST_F(IniFileTest, WriteReplacesAddsAndKeepsTheRest) {
    ASSERT_TRUE(WriteIniString(path, "mode2", "TOOL", "3"));        // existing key, other letter case
    ASSERT_TRUE(WriteIniString(path, "Mode2", "106", "1,2,3,0"));   // new key at the end of its section
    ASSERT_TRUE(WriteIniString(path, "PRESENTMODE", "mode", "2"));  // new section
    // An unquoted value loses its outer blanks when read, so the writer has to store this one in a
    // form that protects them.
    ASSERT_TRUE(WriteIniString(path, "TEXT", "PADDED", " a b "));   // outer blanks survive

    EXPECT_EQ(ReadIniInt(path, "Mode2", "tool", 0), 3);
    EXPECT_EQ(ReadIniString(path, "Mode2", "106", ""), "1,2,3,0");
    EXPECT_EQ(ReadIniString(path, "PRESENTMODE", "mode", ""), "2");
    EXPECT_EQ(ReadIniString(path, "TEXT", "PADDED", ""), " a b ");
    EXPECT_EQ(ReadIniString(path, "TEXT", "UNICODE", ""), "键盘");
    EXPECT_EQ(ReadIniString(path, "TEXT", "EMPTY", "#Error"), "");
    EXPECT_THAT(ReadIniKeys(path, "Mode2"), ElementsAre("tool", "105", "count", "word", "huge", "tiny", "106"));
    EXPECT_THAT(ReadText(path), ::testing::HasSubstr("; comment line"));
    // The leading line break pins the start of the line: the key keeps the file's spelling, tool,
    // although the write named it TOOL.
    EXPECT_THAT(ReadText(path), ::testing::HasSubstr("\ntool=3"));
}

TEST_F(IniFileTest, SeveralKeysAreWrittenTogetherOrNotAtAll) {
    ASSERT_TRUE(WriteIniStrings(path, "mode2", {{"TOOL", "3"}, {"106", "1,2,3,0"}, {"107", "4,5,6,1"}}));
    EXPECT_THAT(ReadIniKeys(path, "Mode2"),
                ElementsAre("tool", "105", "count", "word", "huge", "tiny", "106", "107"));
    EXPECT_EQ(ReadIniInt(path, "Mode2", "tool", 0), 3);
    EXPECT_EQ(ReadIniString(path, "TEXT", "MAIN_CAPTION", ""), "Tessel");
    const std::string before = ReadText(path);
    // 106 alone could be stored, but bad=key cannot, so 106 must keep 1,2,3,0 and not become 9.
    EXPECT_FALSE(WriteIniStrings(path, "Mode2", {{"106", "9"}, {"bad=key", "1"}}));
    EXPECT_EQ(ReadText(path), before) << "one entry that cannot be stored stops the whole write";
    EXPECT_TRUE(WriteIniStrings(path, "Mode2", {}));
    EXPECT_EQ(ReadText(path), before);
}

TEST_F(IniFileTest, ReadsAWholeSectionAsLookupsWould) {
    const std::vector<IniEntry> section = ReadIniSection(path, "MODE2");
    std::vector<std::string> keys;
    for (const IniEntry& entry : section) {
        keys.push_back(entry.key);
        EXPECT_EQ(entry.value, ReadIniString(path, "Mode2", entry.key, "#missing")) << entry.key;
    }
    EXPECT_EQ(keys, ReadIniKeys(path, "Mode2"));
    EXPECT_EQ(section.at(1).value, "0,128,255,1");
    const std::string dup = folder.File("dup.ini");
    WriteText(dup, "[S]\nk=first\nother=1\nK=second\n");
    // K equals k when letter case is ignored, so it is left out and the first value stands, just
    // as a single lookup would answer.
    EXPECT_EQ(ReadIniSection(dup, "s"), (std::vector<IniEntry>{{"k", "first"}, {"other", "1"}}));
    EXPECT_TRUE(ReadIniSection(path, "NOSECTION").empty());
    EXPECT_TRUE(ReadIniSection(folder.File("missing.ini"), "S").empty());
}

TEST_F(IniFileTest, RepeatedWritesLeaveTheFileAsItWas) {
    ASSERT_TRUE(WriteIniString(path, "PRESENTMODE", "mode", "1"));
    const std::string once = ReadText(path);
    ASSERT_TRUE(WriteIniString(path, "PRESENTMODE", "mode", "1"));
    ASSERT_TRUE(WriteIniString(path, "Mode2", "tool", "7"));
    EXPECT_EQ(ReadText(path), once);
    // A new section is set off by one blank line. The sample ends the tiny line with CRLF, yet
    // plain LF is expected here after the write.
    EXPECT_THAT(once, ::testing::HasSubstr("tiny=-99999999999\n\n[PRESENTMODE]\nmode=1\n"));
}

TEST_F(IniFileTest, FirstOfDuplicateKeysIsReadAndWritten) {
    const std::string dup = folder.File("dup.ini");
    WriteText(dup, "[S]\nk=first\nother=1\nK=second\n[s]\nlate=2\n");
    EXPECT_EQ(ReadIniString(dup, "S", "k", ""), "first");
    EXPECT_EQ(ReadIniString(dup, "S", "late", ""), "2");  // a repeated section adds to the first
    EXPECT_THAT(ReadIniKeys(dup, "S"), ElementsAre("k", "other", "late"));
    // The write has to change the same line that the read picks. Had it changed K=second instead,
    // the next lookup would still return first.
    ASSERT_TRUE(WriteIniString(dup, "S", "k", "new"));
    EXPECT_EQ(ReadIniString(dup, "S", "k", ""), "new");
    EXPECT_THAT(ReadIniKeys(dup, "S"), ElementsAre("k", "other", "late"));
}

TEST_F(IniFileTest, WriteCreatesAMissingFile) {
    const std::string fresh = folder.File("fresh.ini");
    ASSERT_TRUE(WriteIniString(fresh, "KEYCOLOR", "Profile1", "1"));
    EXPECT_EQ(ReadText(fresh), "[KEYCOLOR]\nProfile1=1\n");
    EXPECT_EQ(ReadIniInt(fresh, "keycolor", "profile1", 0), 1);
}

// Each refused text would read back as something else: a line break splits the entry, A=B would
// end the key at A, a leading semicolon makes a comment and ] closes the section header early. The
// key with a NUL is passed with its length, 3, because a plain literal would end at K.
TEST_F(IniFileTest, RefusesWhatAnIniLineCannotHold) {
    const std::string before = ReadText(path);
    EXPECT_FALSE(WriteIniString(path, "TEXT", "KEY", "two\nlines"));
    EXPECT_FALSE(WriteIniString(path, "TEXT", "KEY", "carriage\rreturn"));
    EXPECT_FALSE(WriteIniString(path, "TEXT", "A=B", "x"));
    EXPECT_FALSE(WriteIniString(path, "TEXT", "", "x"));
    EXPECT_FALSE(WriteIniString(path, "TEXT", ";comment", "x"));
    EXPECT_FALSE(WriteIniString(path, "TE]XT", "KEY", "x"));
    EXPECT_FALSE(WriteIniString(path, "", "KEY", "x"));
    EXPECT_FALSE(WriteIniString(path, "TEXT", std::string_view("K\0Y", 3), "x"));
    EXPECT_EQ(ReadText(path), before);
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileIntact) {
    const std::string before = ReadText(path);
    {
        // The sample is longer than 16 bytes, so the new content cannot be written in full. The
        // braces end the limit before the file is checked.
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(WriteIniString(path, "TEXT", "MAIN_CAPTION", "changed"));
    }
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // no temporary left
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFails) {
    EXPECT_FALSE(WriteIniString(folder.File("no/such/folder.ini"), "S", "k", "v"));
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkKeepsTheLink) {
    const std::string link = folder.File("link.ini");
    std::filesystem::create_symlink(path, link);
    // Replacing the name link.ini with a new file would turn the link into a regular file and
    // leave its target unchanged; the write must land in the target instead.
    ASSERT_TRUE(WriteIniString(link, "TEXT", "MAIN_CAPTION", "Linked"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadIniString(path, "TEXT", "MAIN_CAPTION", ""), "Linked");
}

TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten) {
    const std::string directory = folder.File("directory.ini");  // exists, but cannot be read as a file
    std::filesystem::create_directory(directory);
    // A file that exists but cannot be read must not be taken for a missing one, which
    // WriteIniString would create anew, losing what was there.
    EXPECT_FALSE(WriteIniString(directory, "TEXT", "MAIN_CAPTION", "changed"));
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_EQ(ReadIniString(directory, "TEXT", "MAIN_CAPTION", "#Error"), "#Error");
}

}  // namespace
}  // namespace tessel
