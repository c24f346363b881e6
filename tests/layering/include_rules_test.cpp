/*
 * Tests the layering checks in two ways. Some tests run them over the real source tree at
 * TESSEL_SOURCE_DIR and expect no violations, so a forbidden include or call anywhere in the
 * program fails here. The others write a small tree into a temporary folder, with allowed and
 * forbidden lines side by side, and compare the reports, which shows that the checks do find
 * something.
 */
#include "tests/layering/include_rules.h"
#include "tests/layering/exchange_rules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace tessel::test {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Layering, EveryIncludeRunsToTheSameFloorOrBelow) {
    const auto violations = IncludeViolations(TESSEL_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << Joined(violations);
}

TEST(Layering, EverySourceFolderHasARow) {
    const auto missing = FoldersWithoutRule(TESSEL_SOURCE_DIR);
    EXPECT_TRUE(missing.empty()) << Joined(missing);
}

// The order of the rows carries the proof: if each row names just itself and rows before it, no
// chain of includes can lead back up to where it began.
TEST(Layering, TheTableHasNoCircle) {
    // A row may name only itself and rows above it.
    const auto& rules = FolderRules();
    for (std::size_t row = 0; row < rules.size(); ++row) {
        for (const char* folder : rules[row].mayInclude) {
            // RuleOf expects a path below a folder, so a file name is added; the file need not
            // exist.
            const FolderRule* target = RuleOf(std::string(folder) + "/x.h");
            // This has to stop the test, because the next check subtracts the pointer.
            ASSERT_NE(target, nullptr) << rules[row].folder << " names unknown folder " << folder;
            // RuleOf points into the same vector, so the difference is the row index of the
            // target: "base" is 1, which is allowed for "device" at 2.
            EXPECT_LE(target - rules.data(), static_cast<std::ptrdiff_t>(row))
                << rules[row].folder << " may include " << folder << ", a higher floor";
        }
    }
}

// The temporary stream is closed at the end of its statement, so the text is on disk before a
// check reads the file.
void WriteSource(const TempFolder& tree, const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((tree.Path() / relative).parent_path());
    std::ofstream(tree.Path() / relative) << text;
}

TEST(Layering, ReportsTheFileAndLineOfEachBrokenInclude) {
    TempFolder tree;
    WriteSource(tree, "device/link.cpp", "#include \"device/link.h\"\n#include \"config/image.h\"\n");
    WriteSource(tree, "base/store.cpp", "#include <string>\n#include <QString>\n");
    WriteSource(tree, "portmux/hid/read.cpp", "#include \"abi/portmux_abi.h\"\n#include \"device/link.h\"\n");
    WriteSource(tree, "ui/main/window.cpp", "#include <QWidget>\n#include \"tests/support/fakes.h\"\n");
    WriteSource(tree, "app/main.cpp", "#include <QApplication>\n#include \"ui/main/window.h\"\n");

    const auto violations = IncludeViolations(tree.Path());
    // Stops on a wrong count, as the lines below index the vector. They rely on the sorted result,
    // not on the order in which the files were written.
    ASSERT_EQ(violations.size(), 4u) << Joined(violations);
    EXPECT_EQ(violations[0], "base/store.cpp:2: #include <QString> (Qt below the windows)");
    EXPECT_EQ(violations[1], "device/link.cpp:2: #include \"config/image.h\" (device may not include config)");
    EXPECT_EQ(violations[2], "portmux/hid/read.cpp:2: #include \"device/link.h\" (portmux/hid may not include device)");
    EXPECT_EQ(violations[3], "ui/main/window.cpp:2: #include \"tests/support/fakes.h\" (not a program folder)");
}

TEST(Layering, ANewSourceFolderWithoutARowIsReported) {
    TempFolder tree;
    WriteSource(tree, "device/link.cpp", "\n");
    WriteSource(tree, "widgets/knob.cpp", "\n");
    // Holds a source file but belongs to a folder exempt from the table, so "widgets" must be the
    // sole folder reported.
    WriteSource(tree, "tests/device/link_test.cpp", "\n");
    EXPECT_EQ(FoldersWithoutRule(tree.Path()), std::vector<std::string>{"widgets"});
}

TEST(Layering, NoWindowNorTheProgramExchangesReportsItself) {
    const auto violations = ExchangeViolations(TESSEL_SOURCE_DIR);
    EXPECT_TRUE(violations.empty()) << Joined(violations);
}

TEST(Layering, AnExchangeOrTheDeviceLinkInAWindowIsReported) {
    TempFolder tree;
    WriteSource(tree, "ui/main/window.cpp",
                "void A() { ApplyPendingChanges(context); }\n"
                "void B() { panel.ReadConfigurationAgain(); sync_->SetActiveProfile(1); }\n"
                "void C(DeviceLink& link) {}\n"
                "void D() { tessel::ReadConfigurationAgain(read); } // GetActiveProfile(link) in a comment\n");
    // The space before the parenthesis must not hide the call.
    WriteSource(tree, "app/main.cpp", "int x = GetActiveProfile (link, app);\n");
    // The same call as in the window is accepted here, because service/ is outside the two folders
    // being searched.
    WriteSource(tree, "service/model.cpp", "void E() { ApplyPendingChanges(context); }\n");
    const auto violations = ExchangeViolations(tree.Path());
    ASSERT_EQ(violations.size(), 4u) << Joined(violations);
    EXPECT_EQ(violations[0], "app/main.cpp:1: int x = GetActiveProfile (link, app); (calls GetActiveProfile, which "
                             "exchanges reports)");
    EXPECT_NE(violations[1].find("ui/main/window.cpp:1:"), std::string::npos);
    EXPECT_NE(violations[2].find("ui/main/window.cpp:3: void C(DeviceLink& link) {} (names the device link)"),
              std::string::npos);
    EXPECT_NE(violations[3].find("ui/main/window.cpp:4:"), std::string::npos);
    EXPECT_NE(violations[3].find("calls ReadConfigurationAgain"), std::string::npos);
}

}  // namespace
}  // namespace tessel::test
