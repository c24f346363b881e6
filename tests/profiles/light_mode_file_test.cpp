/*
 * Checks how light modes are kept in one text file per profile, and how the values in those files
 * are parsed and formatted. EnsureUserDataFolder comes first: it makes the user folder and seeds
 * the three profile files from a template, and after that the read and write calls work on single
 * values addressed by profile, mode and key. Reads fall back to defaults when a value is missing
 * or malformed, whereas writes return false for a profile or mode out of range. The fixture tests
 * share a temporary folder and a set of paths, and often compare the raw file text, so section
 * order and spacing count as part of the format.
 */
#include "profiles/light_mode_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "profiles/light_mode_values.h"
#include "profiles/user_colour_files.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;

// Covers the cases the reads must tell apart: mode 2 has a name entry that is empty, mode 3 has
// none, and only mode 1 has a section with tools and key colours. Colours are written red, green,
// blue, with the flag as a fourth number for keys.
constexpr const char* kTemplate =
    "[PRESENTMODE]\nmode=1\n"
    "[MODENAME]\n0=Fire\n1=Ice\n2=\n"
    "[Mode1]\ntool=1\njcolor=0,255,0\ncolor=0,0,255\n61=0,255,0,1\n105=10,20,30,0\n";

// Gives each test its own paths in a temporary folder. Nothing is created up front, neither the
// user folder nor the template, so each test decides which of them exists before it calls
// EnsureUserDataFolder.
class UserColourFilesTest : public ::testing::Test {
protected:
    UserColourFilesTest() {
        const auto userFolder = folder.Path() / "data" / "Morvane";
        files = {userFolder, userFolder / "wskb.ini", userFolder / "UserDengColor_",
                 LightModeTemplateFile(folder.Path() / "program" / "Skins" / "UserDengColor_")};
    }
    // Called only by tests that want seeded values; the others run with the template missing.
    void WriteTemplate() { WriteText(files.templateFile, kTemplate); }

    TempFolder folder;
    UserColourFiles files;
};

TEST_F(UserColourFilesTest, FreshUserGetsThreeCopiesOfTheTemplate) {
    WriteTemplate();
    // The template takes the number after the last profile: profiles use 0 to 2, the template 3.
    EXPECT_EQ(files.templateFile.filename(), "UserDengColor_3.userd");
    ASSERT_TRUE(EnsureUserDataFolder(files));
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(ReadText(LightModeFile(files, profile)), kTemplate) << profile;
    }
    EXPECT_EQ(LightModeFile(files, 2).filename(), "UserDengColor_2.userd");
    EXPECT_FALSE(std::filesystem::exists(files.panelStateFile));  // made by the first panel write only
    ASSERT_TRUE(WritePanelState(files, 0, 1));
    EXPECT_TRUE(std::filesystem::exists(files.panelStateFile));
}

TEST_F(UserColourFilesTest, ExistingFolderIsNotReseeded) {
    WriteTemplate();
    // An existing folder, even an empty one, is enough to stop the seeding, so the template
    // written above must not be copied.
    std::filesystem::create_directories(files.folder);
    ASSERT_TRUE(EnsureUserDataFolder(files));
    EXPECT_FALSE(std::filesystem::exists(LightModeFile(files, 0)));
    // Reads give defaults and the first write creates the file.
    EXPECT_EQ(ReadPresentMode(files, 0), 0);
    ASSERT_TRUE(WriteKeyColour(files, 0, 2, 61, MakeColourRef(1, 2, 3), 1));
    EXPECT_EQ(ReadKeyColour(files, 0, 2, 61), (KeyColour{MakeColourRef(1, 2, 3), 1}));
}

TEST_F(UserColourFilesTest, MissingTemplateSeedsEmptyFilesThatReadAsDefaults) {
    ASSERT_TRUE(EnsureUserDataFolder(files));
    for (int profile = 0; profile < 3; ++profile) {
        EXPECT_EQ(ReadText(LightModeFile(files, profile)), "") << profile;
    }
    // A mode without a name entry reads as "0", which keeps it apart from an entry that is present
    // but empty.
    EXPECT_EQ(ReadModeName(files, 1, 0), "0");
    EXPECT_EQ(ReadModeTools(files, 1, 0), ModeTools{});
    EXPECT_EQ(ReadKeyColour(files, 1, 0, 105), KeyColour{});
}

TEST_F(UserColourFilesTest, FolderThatCannotBeMadeIsReported) {
    // The user folder lies under "data", so a plain file of that name makes creating the folder
    // fail.
    WriteText(folder.Path() / "data", "a file where the folder's parent should be");
    EXPECT_FALSE(EnsureUserDataFolder(files));
    // Empty paths are reported as a failure too.
    EXPECT_FALSE(EnsureUserDataFolder(UserColourFiles{}));
}

TEST_F(UserColourFilesTest, ReadsTheTemplateValues) {
    WriteTemplate();
    ASSERT_TRUE(EnsureUserDataFolder(files));
    EXPECT_EQ(ReadPresentMode(files, 2), 1);
    EXPECT_EQ(ReadModeName(files, 2, 1), "Ice");
    EXPECT_EQ(ReadModeName(files, 2, 2), "");   // present but empty
    EXPECT_EQ(ReadModeName(files, 2, 3), "0");  // no name
    EXPECT_EQ(ReadModeTools(files, 2, 1), (ModeTools{1, MakeColourRef(0, 255, 0), MakeColourRef(0, 0, 255)}));
    EXPECT_EQ(ReadKeyColour(files, 2, 1, 105), (KeyColour{MakeColourRef(10, 20, 30), 0}));
    EXPECT_EQ(ReadKeyColour(files, 2, 2, 105), (KeyColour{MakeColourRef(255, 0, 0), 1}));  // never painted
}

// The whole-mode forms read and write what the single-key forms do.
TEST_F(UserColourFilesTest, KeyColoursOfAModeAreReadAndWrittenTogether) {
    WriteTemplate();
    ASSERT_TRUE(EnsureUserDataFolder(files));
    // Results follow the order of the keys asked for, not the order in the file. Key 7 has no
    // entry and takes the default, red with flag 1.
    EXPECT_EQ(ReadKeyColours(files, 2, 1, {105, 61, 7}),
              (std::vector<KeyColour>{{MakeColourRef(10, 20, 30), 0}, {MakeColourRef(0, 255, 0), 1},
                                      {MakeColourRef(255, 0, 0), 1}}));
    ASSERT_TRUE(WriteKeyColours(files, 2, 1, {{105, 0xFF8000u, 1}, {7, 0x000001u, 0}}));
    EXPECT_EQ(ReadKeyColour(files, 2, 1, 105), (KeyColour{0xFF8000u, 1}));
    EXPECT_EQ(ReadKeyColour(files, 2, 1, 7), (KeyColour{0x000001u, 0}));
    EXPECT_EQ(ReadKeyColour(files, 2, 1, 61), (KeyColour{MakeColourRef(0, 255, 0), 1}));  // the rest is kept
    EXPECT_EQ(ReadModeTools(files, 2, 1).tool, 1);
    const ModeTools tools{0, MakeColourRef(1, 2, 3), MakeColourRef(4, 5, 6)};
    // Tools and key colours go out in one call here, and both must be found afterwards.
    ASSERT_TRUE(WriteModeToolsAndKeyColours(files, 2, 1, tools, {{61, MakeColourRef(1, 2, 3), 1}}));
    EXPECT_EQ(ReadModeTools(files, 2, 1), tools);
    EXPECT_EQ(ReadKeyColour(files, 2, 1, 61), (KeyColour{MakeColourRef(1, 2, 3), 1}));
    EXPECT_FALSE(WriteKeyColours(files, 3, 1, {{105, 0, 0}}));
    // Modes run from 0 to 3, so 4 is refused even though the colour list is empty. Reading the
    // same mode still returns one default for each key asked for.
    EXPECT_FALSE(WriteModeToolsAndKeyColours(files, 2, 4, tools, {}));
    EXPECT_EQ(ReadKeyColours(files, 2, 4, {105}), std::vector<KeyColour>{KeyColour{}});
}

TEST_F(UserColourFilesTest, WritesUseTheFileFormat) {
    ASSERT_TRUE(EnsureUserDataFolder(files));
    // Blue 255, green 128, red 0, flag 1.
    ASSERT_TRUE(WriteKeyColour(files, 1, 2, 105, 0xFF8000u, 1));
    ASSERT_TRUE(WriteModeTools(files, 1, 2, ModeTools{0, MakeColourRef(1, 2, 3), MakeColourRef(4, 5, 6)}));
    ASSERT_TRUE(WritePresentMode(files, 1, 2));
    ASSERT_TRUE(WriteModeName(files, 1, 2, "My\nmode"));
    // Sections stand in the order they were first written, and later values join their section, so
    // tool follows key 105. The line break in the name has become a space; left in, it would split
    // the entry into two lines.
    EXPECT_EQ(ReadText(LightModeFile(files, 1)),
              "[Mode2]\n105=0,128,255,1\ntool=0\njcolor=1,2,3\ncolor=4,5,6\n\n"
              "[PRESENTMODE]\nmode=2\n\n"
              "[MODENAME]\n2=My mode\n");
    EXPECT_EQ(ReadModeName(files, 1, 2), "My mode");
    EXPECT_EQ(ReadText(LightModeFile(files, 0)), "");  // other profiles untouched
}

TEST_F(UserColourFilesTest, PanelStateIsOpenOnlyForOne) {
    // Just the value 1 means open: 2 and text that is not a number both read as 0.
    WriteText(files.panelStateFile, "[KEYCOLOR]\nProfile1=1\nProfile2=2\nProfile0=x\n");
    EXPECT_EQ(ReadPanelState(files, 0), 0);
    EXPECT_EQ(ReadPanelState(files, 1), 1);
    EXPECT_EQ(ReadPanelState(files, 2), 0);
    ASSERT_TRUE(WritePanelState(files, 1, 0));
    EXPECT_EQ(ReadPanelState(files, 1), 0);
    EXPECT_THAT(ReadText(files.panelStateFile), ::testing::HasSubstr("Profile1=0\n"));
}

TEST_F(UserColourFilesTest, StoredValuesOutOfRangeGiveDefaults) {
    ASSERT_TRUE(EnsureUserDataFolder(files));
    // Each part falls back by itself. In "300,-1,20" the first two are out of range and become 0
    // while 20 is kept; "9,8" lacks blue and flag, which become 0 and 1.
    WriteText(LightModeFile(files, 0),
              "[PRESENTMODE]\nmode=7\n"
              "[Mode0]\ntool=abc\njcolor=300,-1,20\ncolor=garbage\n1=9,8\n2=0,0,0,5\n3=\n");
    EXPECT_EQ(ReadPresentMode(files, 0), 0);  // a bank the keyboard does not have
    EXPECT_EQ(ReadModeTools(files, 0, 0), (ModeTools{0, MakeColourRef(0, 0, 20), 0}));
    EXPECT_EQ(ReadKeyColour(files, 0, 0, 1), (KeyColour{MakeColourRef(9, 8, 0), 1}));
    EXPECT_EQ(ReadKeyColour(files, 0, 0, 2), (KeyColour{0, 1}));  // any non-zero flag counts as 1
    EXPECT_EQ(ReadKeyColour(files, 0, 0, 3), KeyColour{});
}

// Writes outside profiles 0 to 2 or modes 0 to 3 return false and must not leave a file behind,
// while a read out of range gives the default colour.
TEST_F(UserColourFilesTest, ProfileOrModeOutOfRangeIsRefused) {
    ASSERT_TRUE(EnsureUserDataFolder(files));
    EXPECT_FALSE(WriteKeyColour(files, 3, 0, 61, 0, 1));
    EXPECT_FALSE(WriteKeyColour(files, 0, 4, 61, 0, 1));
    EXPECT_FALSE(WritePresentMode(files, 0, 4));
    EXPECT_FALSE(WriteModeName(files, -1, 0, "x"));
    EXPECT_FALSE(WritePanelState(files, 3, 1));
    EXPECT_FALSE(ResetUserModes(files, 3));
    EXPECT_EQ(ReadKeyColour(files, 0, 9, 61), KeyColour{});
    EXPECT_FALSE(std::filesystem::exists(LightModeFile(files, 3)));
}

TEST_F(UserColourFilesTest, ResetCopiesTheTemplateOverOneProfile) {
    WriteTemplate();
    ASSERT_TRUE(EnsureUserDataFolder(files));
    // Both profiles get the same change, so the last check can show that resetting profile 1 left
    // profile 0 alone.
    ASSERT_TRUE(WriteKeyColour(files, 0, 1, 61, 0, 0));
    ASSERT_TRUE(WriteKeyColour(files, 1, 1, 61, 0, 0));
    ASSERT_TRUE(ResetUserModes(files, 1));
    EXPECT_EQ(ReadText(LightModeFile(files, 1)), kTemplate);
    EXPECT_EQ(ReadKeyColour(files, 0, 1, 61), (KeyColour{0, 0}));
}

TEST(LightModeValues, ParsesWithBoundsAndDefaults) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t colour;
        int flag;
    };
    // The defaults are red 255, green 0, blue 0 and flag 1. A number out of range costs only its
    // own part: "256,0,0,0" takes red 255 and still reads flag 0. Text that does not parse ends
    // the reading: "1;2;3;0" keeps red 1, and the rest, flag included, are defaults.
    const Case cases[] = {
        {"red, green, blue and flag", "0,128,255,1", 0xFF8000u, 1},
        {"blanks around the numbers", " 1 , 2 , 3 , 0", MakeColourRef(1, 2, 3), 0},
        {"no flag: the default flag", "1,2,3", MakeColourRef(1, 2, 3), 1},
        {"no blue: the default blue", "1,2", MakeColourRef(1, 2, 0), 1},
        {"empty: the default colour", "", MakeColourRef(255, 0, 0), 1},
        {"stops at the first number that does not parse", "x,2,3,0", MakeColourRef(255, 0, 0), 1},
        {"a part above 255 takes that part's default", "256,0,0,0", MakeColourRef(255, 0, 0), 0},
        {"a number beyond int stops the reading too", "99999999999999,0,0,-7", MakeColourRef(255, 0, 0), 1},
        {"semicolons do not separate: the rest are defaults", "1;2;3;0", MakeColourRef(1, 0, 0), 1},
        {"text after the flag is ignored", "4,5,6,0trailing", MakeColourRef(4, 5, 6), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseKeyColourValue(c.text), (KeyColour{c.colour, c.flag})) << c.name;
    // The caller's colour supplies the defaults part by part: -1 is replaced by 9, while 2 and 3
    // are kept.
    EXPECT_EQ(ParseColourValue("-1,2,3", MakeColourRef(9, 9, 9)), MakeColourRef(9, 2, 3));
    EXPECT_EQ(FormatKeyColourValue(0xFF8000u, 1), "0,128,255,1");
    EXPECT_EQ(FormatColourValue(MakeColourRef(1, 2, 3)), "1,2,3");
    EXPECT_EQ(ParseModeValue("3"), 3);
    EXPECT_EQ(ParseModeValue("-1"), 0);
    // Digits are read up to the first other character, so "-12x" gives -12; the default 5 is used
    // only when no number starts the text.
    EXPECT_EQ(ParseNumberValue("-12x", 5), -12);
    EXPECT_EQ(ParseNumberValue("x", 5), 5);
}

}  // namespace
}  // namespace tessel
