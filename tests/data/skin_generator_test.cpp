// The skin generator redraws the pictures from the layout files: a key moved in a layout file moves in every
// picture, and a layout the generator cannot draw fails the build instead of shipping a hole.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/data/expected_lists.h"
#include "tests/data/source_scan.h"
#include "tests/support/temp_folder.h"

namespace tessel::datatest {
namespace {

namespace fs = std::filesystem;

class SkinGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "layouts");
        for (const char* file :
             {"Main.ini", "Composite.ini", "Profile.ini", "UpdateDlg.ini", "Rules.ini", "RuleEditor.ini"})
            fs::copy_file(SourcePath(std::string("data/Skins/") + file), root_ / "layouts" / file);
    }

    // Replaces the value of key in the copied Main.ini.
    void SetMainKey(const std::string& key, const std::string& value) {
        const fs::path path = root_ / "layouts" / "Main.ini";
        std::string text = ReadWholeFile(path);
        text = std::regex_replace(text, std::regex("\n" + key + "=[^\n]*"), "\n" + key + "=" + value);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    int Generate(const std::string& out) {
        const std::string command = std::string("\"") + TESSEL_SKIN_GENERATOR + "\" \"" + (root_ / "layouts").string() +
                                    "\" \"" + (root_ / out).string() + "\" v0 > /dev/null 2>&1";
        return std::system(command.c_str());
    }

    QImage Picture(const std::string& out, const char* name) {
        return QImage(QString::fromStdString((root_ / out / name).string()));
    }

    test::TempFolder folder_;
    const fs::path& root_ = folder_.Path();
};

double MeanDifference(const QImage& a, const QImage& b, const QRect& r) {
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            sum += std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue());
        }
    return sum / (3.0 * r.width() * r.height());
}

TEST_F(SkinGeneratorTest, AKeyMovedInTheLayoutMovesInThePictures) {
    ASSERT_EQ(Generate("before"), 0);
    // Move the Right Win key into the empty strip under the title bar.
    SetMainKey("KEY_0DC", "700,100,32,24");
    ASSERT_EQ(Generate("after"), 0);
    for (const char* picture : {"main_back.jpg", "main_normal.jpg", "main_over.jpg"}) {
        const QImage before = Picture("before", picture), after = Picture("after", picture);
        ASSERT_FALSE(before.isNull()) << picture;
        ASSERT_EQ(before.size(), after.size()) << picture;
        EXPECT_GT(MeanDifference(before, after, QRect(702, 102, 28, 20)), 5.0) << picture << ": new place";
        EXPECT_GT(MeanDifference(before, after, QRect(476, 330, 28, 28)), 5.0) << picture << ": old place";
        EXPECT_LT(MeanDifference(before, after, QRect(150, 184, 400, 100)), 0.5) << picture << ": elsewhere";
    }
}

TEST_F(SkinGeneratorTest, RefusesAKeyItHasNoLegendFor) {
    SetMainKey("KEY_0DC", "476,328,32,32\nKEY_0FF=10,10,32,32");
    EXPECT_NE(Generate("out"), 0);
}

TEST_F(SkinGeneratorTest, RefusesALayoutWithoutWindowSize) {
    SetMainKey("Size", "");
    EXPECT_NE(Generate("out"), 0);
}

// The window hides a link button whose address is not installed, so only the buttons' faces draw the link icons:
// the background leaves them out.
TEST_F(SkinGeneratorTest, TheBackgroundLeavesTheLinkIconsToTheirButtons) {
    ASSERT_EQ(Generate("out"), 0);
    const QImage back = Picture("out", "main_back.jpg"), normal = Picture("out", "main_normal.jpg");
    ASSERT_FALSE(back.isNull());
    ASSERT_FALSE(normal.isNull());
    // Each icon's place against an empty stretch of the same bar.
    const QRect empty(300, 384, 28, 28);
    for (const QRect icon : {QRect(24, 384, 28, 28), QRect(58, 384, 28, 28), QRect(92, 384, 28, 28)}) {
        EXPECT_LT(MeanDifference(back.copy(icon), back.copy(empty), QRect(0, 0, 28, 28)), 2.0) << icon.x();
        EXPECT_GT(MeanDifference(normal.copy(icon), normal.copy(empty), QRect(0, 0, 28, 28)), 5.0) << icon.x();
    }
}

}  // namespace
}  // namespace tessel::datatest
