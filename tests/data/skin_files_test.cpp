// The skin beside the program: every layout file places every control its window places, every picture the
// program loads is there and decodes, and the pictures fit together the way the image buttons cut them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdio>
#include <set>

#include "base/ini_file.h"
#include "base/skin_rect.h"
#include "config/key_button_map.h"
#include "tests/data/expected_lists.h"
#include "tests/data/source_scan.h"

namespace tessel::datatest {
namespace {

// The names double as lookup keys: joined with a section name they form the entries of the
// expected key list, and StatePictures() uses them as its map keys. The spelling and case must
// therefore match in all three places.
const char* const kLayoutFiles[] = {"Main.ini",      "Composite.ini", "Profile.ini",
                                    "UpdateDlg.ini", "Rules.ini",     "RuleEditor.ini"};

using Rect = SkinRect;

// Read as the program reads a rectangle.
Rect ReadRect(const std::string& layout, const std::string& section, const std::string& key) {
    // An absent key is parsed from kSkinRectDefault, so a missing placement comes back as a
    // rectangle and not as an error. Tests that must know whether a key exists read its string or
    // the key list instead.
    return ParseSkinRect(ReadIniString(ProgramPath("Skins/" + layout), section, key, kSkinRectDefault));
}

// Parts that cannot be read stay 0: "800,600" gives 800 x 600, while "800" alone gives 800 x 0. No
// error is reported, so a caller has to check the size itself.
QSize WindowSize(const std::string& layout) {
    int w = 0, h = 0;
    std::sscanf(ReadIniString(ProgramPath("Skins/" + layout), "WINDOW", "Size", "").c_str(), "%d,%d", &w, &h);
    return QSize(w, h);
}

// A file that is missing or does not decode gives a null image and no exception, so tests check
// isNull() before they rely on pixels.
QImage LoadPicture(const std::string& name) { return QImage(QString::fromStdString(ProgramPath("Skins/" + name))); }

// Expected keys by "<layout file> <section>".
std::map<std::string, std::vector<ExpectedName>> ExpectedSkinKeys() {
    return ReadExpectedList(SourcePath("tests/data/expected_skin_keys.txt"));
}

// Compares in both directions, so a key dropped from a layout fails as surely as one added without
// an entry in the list. Sets are compared, which makes the order of the keys in the file
// irrelevant.
TEST(LayoutFiles, PlaceEveryExpectedKeyAndNothingElse) {
    const auto expected = ExpectedSkinKeys();
    for (const char* layout : kLayoutFiles) {
        for (const char* section : {"SCREEN", "BUTTONINFO", "BUTTONINFO2"}) {
            // A layout and section without an entry in the list leaves the wanted set empty, which
            // means that section must hold no keys at all.
            const auto it = expected.find(std::string(layout) + " " + section);
            const auto present = ReadIniKeys(ProgramPath(std::string("Skins/") + layout), section);
            std::set<std::string> want;
            if (it != expected.end())
                for (const ExpectedName& e : it->second) want.insert(e.name);
            EXPECT_EQ(std::set<std::string>(present.begin(), present.end()), want) << layout << " [" << section << "]";
        }
        // The set comparison sees only key names. These two values name picture files that later
        // tests load, so they must not be blank either.
        EXPECT_FALSE(ReadIniString(ProgramPath(std::string("Skins/") + layout), "SCREEN", "Main", "").empty());
        EXPECT_FALSE(ReadIniString(ProgramPath(std::string("Skins/") + layout), "SCREEN", "Mask", "").empty());
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: a result of 0 means the value begins with the scheme.
    EXPECT_EQ(ReadIniString(ProgramPath("Skins/Main.ini"), "SCREEN", "Link", "").rfind("https://", 0), 0u);
}

TEST(LayoutFiles, PlaceTheKeysTheWindowsBuildFromTheirTables) {
    // The main window builds these key names from its key tables.
    char name[16];
    for (const KeyButton& key : KeyButtonMap) {
        // The index is written as at least three upper-case hex digits, so record 30 becomes
        // KEY_01E. A layout key written as KEY_1E would not be found.
        std::snprintf(name, sizeof name, "KEY_%03X", key.recordIndex);
        EXPECT_NE(ReadIniString(ProgramPath("Skins/Main.ini"), "BUTTONINFO", name, "").size(), 0u) << name;
    }
    // The names count from 1 while the loop counts from 0, so n = 0 asks for FUNC_G1.
    for (size_t n = 0; n < kGKeyButtonCount; ++n) {
        std::snprintf(name, sizeof name, "FUNC_G%zu", n + 1);
        EXPECT_NE(ReadIniString(ProgramPath("Skins/Main.ini"), "BUTTONINFO", name, "").size(), 0u) << name;
    }
    // Each arrow has two frames whose number is appended to the name, as in UP_ARROW_LEFT1 and
    // UP_ARROW_LEFT2, which makes eight rectangles in BUTTONINFO2. ReadRect reports no missing
    // key, so the test rejects a rectangle of width 1 at (1, 1).
    for (const char* base : {"UP_ARROW_LEFT", "DOWN_ARROW_LEFT", "UP_ARROW_RIGHT", "DOWN_ARROW_RIGHT"})
        for (int frame : {1, 2}) {
            const Rect r = ReadRect("Main.ini", "BUTTONINFO2", base + std::to_string(frame));
            EXPECT_FALSE(r.x == 1 && r.y == 1 && r.w == 1) << base << frame;
        }
}

// Links the code to the skin: the scan finds the keys a source passes to the placing functions,
// LayoutFileOf() narrows down the layout, and the key must then have a value there.
TEST(LayoutFiles, PlaceEveryKeyTheSourcesPlace) {
    for (const auto& source : ProgramSources(TESSEL_SOURCE_DIR)) {
        const std::string text = ReadWholeFile(source);
        const std::string layout = LayoutFileOf(source, text);
        for (const std::string& key : ScanSkinPlacements(text)) {
            bool found = false;
            for (const char* file : kLayoutFiles) {
                // With no layout known for the source, no file is skipped and a match in any of
                // them is enough.
                if (!layout.empty() && layout != file) continue;
                // The scan drops the section names from its result, so it is not known which
                // section the call meant, and either one satisfies the check.
                for (const char* section : {"BUTTONINFO", "BUTTONINFO2"})
                    found |= !ReadIniString(ProgramPath(std::string("Skins/") + file), section, key, "").empty();
            }
            EXPECT_TRUE(found) << key << " placed in " << source << " is in no layout file"
                               << (layout.empty() ? "" : " (" + layout + ")");
        }
    }
}

TEST(LayoutFiles, OnlyHiddenControlsSitAtOneOneAndTheRestLieInsideTheWindow) {
    const auto expected = ExpectedSkinKeys();
    for (const char* layout : kLayoutFiles) {
        const QSize size = WindowSize(layout);
        // Checked before any control, because containment in a window of size 0 would fail for
        // every control and hide the real cause. Zero sizes count as valid for QSize, so the
        // limits of 100 do the work here.
        ASSERT_TRUE(size.isValid() && size.width() > 100 && size.height() > 100) << layout;
        // at() throws when the list has no BUTTONINFO entry for a layout, so a new layout file
        // needs one.
        for (const ExpectedName& e : expected.at(std::string(layout) + " BUTTONINFO")) {
            const Rect r = ReadRect(layout, "BUTTONINFO", e.name);
            if (IsHiddenPlacement(r)) {
                // The check runs one way: a control at the hidden place must be marked hidden in
                // the list, but a marked control may also have a normal place and is then tested
                // like the others.
                EXPECT_TRUE(e.hidden) << layout << " " << e.name << " sits at (1, 1)";
                continue;
            }
            EXPECT_GT(r.w, 1) << layout << " " << e.name;
            EXPECT_GT(r.h, 1) << layout << " " << e.name;
            // A control may touch the window's edge. In a window 800 wide, x = 768 with w = 32
            // covers columns 768 to 799 and is still inside.
            EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(QRect(r.x, r.y, r.w, r.h)))
                << layout << " " << e.name << " lies outside the window";
        }
    }
}

// ---- Pictures ----

std::set<std::string> PicturesTheProgramLoads() {
    // Merges three origins: the expected list, the literals found in the sources, and the names
    // stored in the layouts themselves. The set keeps a picture named by several of them from
    // being tested twice.
    std::set<std::string> names;
    for (const auto& [section, list] : ReadExpectedList(SourcePath("tests/data/expected_pictures.txt")))
        for (const ExpectedName& e : list) names.insert(e.name);
    for (const auto& source : ProgramSources(TESSEL_SOURCE_DIR))
        for (const std::string& name : ScanPictureNames(ReadWholeFile(source))) names.insert(name);
    for (const char* layout : kLayoutFiles)
        for (const char* key : {"Main", "Mask"})
            names.insert(ReadIniString(ProgramPath(std::string("Skins/") + layout), "SCREEN", key, ""));
    return names;
}

TEST(SkinPictures, EveryPictureTheProgramLoadsExistsAndDecodes) {
    for (const std::string& name : PicturesTheProgramLoads())
        EXPECT_FALSE(LoadPicture(name).isNull()) << name << " is missing or does not decode";
    // And nothing stray in the skin folder fails to decode either.
    const QDir skins(QString::fromStdString(ProgramPath("Skins")));
    const QStringList all = skins.entryList({"*.jpg", "*.bmp", "*.png"}, QDir::Files);
    // Without a lower bound, a wrong or empty folder would give an empty list and the loop below
    // would pass without checking a picture.
    EXPECT_GE(all.size(), 100);
    for (const QString& file : all) EXPECT_FALSE(QImage(skins.filePath(file)).isNull()) << file.toStdString();
}

// The state pictures of each window, from which its image buttons cut their faces.
const std::map<std::string, std::vector<std::string>>& StatePictures() {
    // Built on the first call and kept, so the returned reference stays valid for the whole run. A
    // layout lists only the states it has; UpdateDlg.ini has no down or disabled picture.
    static const std::map<std::string, std::vector<std::string>> pictures = {
        {"Main.ini",
         {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg", "main_color0.jpg",
          "main_color1.jpg"}},
        {"Composite.ini",
         {"key_normal.jpg", "key_over.jpg", "key_down.jpg", "macro_normal.jpg", "macro_over.jpg", "macro_down.jpg",
          "macro_disable.jpg", "macro2_normal.jpg", "macro2_over.jpg", "macro2_down.jpg", "macro2_disable.jpg",
          "media_normal.jpg", "media_over.jpg", "media_down.jpg", "function_normal.jpg", "function_over.jpg",
          "function_down.jpg"}},
        {"Profile.ini", {"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg"}},
        {"UpdateDlg.ini", {"update_normal.jpg", "update_over.jpg"}},
        {"Rules.ini", {"rules_normal.jpg", "rules_over.jpg", "rules_down.jpg", "rules_disable.jpg"}},
        {"RuleEditor.ini", {"ruleedit_normal.jpg", "ruleedit_over.jpg", "ruleedit_down.jpg", "ruleedit_disable.jpg"}}};
    return pictures;
}

// Buttons cut their faces at window coordinates, so a state picture of any other size would shift
// or truncate them.
TEST(SkinPictures, WindowPicturesHaveTheWindowsSize) {
    for (const auto& [layout, states] : StatePictures()) {
        const QSize size = WindowSize(layout);
        for (const char* key : {"Main", "Mask"})
            EXPECT_EQ(LoadPicture(ReadIniString(ProgramPath("Skins/" + layout), "SCREEN", key, "")).size(), size)
                << layout << " " << key;
        for (const std::string& state : states) EXPECT_EQ(LoadPicture(state).size(), size) << state;
    }
}

// Averages the absolute difference per colour channel, from 0 for equal areas to 255. Two pixels
// of which one differs by 30 in red alone give 30 / (3 * 2) = 5. Both areas must lie inside their
// images and the size must not be empty, since it is the divisor.
double MeanDifference(const QImage& a, QPoint pa, const QImage& b, QPoint pb, QSize size) {
    double sum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QColor ca = a.pixelColor(pa + QPoint(x, y)), cb = b.pixelColor(pb + QPoint(x, y));
            sum += std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) + std::abs(ca.blue() - cb.blue());
        }
    return sum / (3.0 * size.width() * size.height());
}

TEST(SkinPictures, FacesCutAtOneUpOneLeftLineUpWithTheBackground) {
    // A button at (x, y) shows the state picture from (x - 1, y - 1); its normal face must match the background
    // under it, or every button would show a seam.
    const QImage background = LoadPicture("main_back.jpg");
    const QImage normal = LoadPicture("main_normal.jpg");
    ASSERT_FALSE(background.isNull());
    ASSERT_FALSE(normal.isNull());
    for (const char* key : {"KEY_01E", "KEY_00E", "FUNC_G1", "FUNC_REPORT2", "CONTROL_CLOSE", "CONTROL_MENU"}) {
        const Rect r = ReadRect("Main.ini", "BUTTONINFO", key);
        const QSize size(r.w, r.h);
        // For a button at (476, 328) this compares the background from (476, 328) with the normal
        // picture from (475, 327).
        const double aligned = MeanDifference(background, {r.x, r.y}, normal, {r.x - 1, r.y - 1}, size);
        // Cut at the button's own position instead, the legend would be off by a pixel.
        const double shifted = MeanDifference(background, {r.x, r.y}, normal, {r.x, r.y}, size);
        // The pictures are separate JPEG files, whose lossy compression rules out a demand for
        // exact equality.
        EXPECT_LT(aligned, 3.0) << key;
        // A nearly plain face could stay under the first limit at either offset. Requiring the
        // shifted cut to be more than twice as bad proves that the offset matters.
        EXPECT_LT(aligned * 2, shifted) << key;
    }
}

TEST(SkinPictures, StatePicturesDifferOnlyWhereAControlIs) {
    const QImage normal = LoadPicture("main_normal.jpg");
    const QImage hover = LoadPicture("main_over.jpg");
    ASSERT_EQ(normal.size(), hover.size());
    // Every image button looks different when hovered ...
    for (const char* key : {"KEY_01E", "FUNC_PROFILE1", "CONTROL_MENU", "FLIP_1"}) {
        const Rect r = ReadRect("Main.ini", "BUTTONINFO", key);
        // Both pictures are cut at the same offset, so what is measured is the hover effect alone.
        EXPECT_GT(MeanDifference(normal, {r.x - 1, r.y - 1}, hover, {r.x - 1, r.y - 1}, {r.w, r.h}), 3.0) << key;
    }
    // ... and the window around the controls does not change (JPEG blocks of 8 pixels blur the edges).
    QImage controls(normal.size(), QImage::Format_Mono);
    // A new QImage holds uninitialised pixels, so the map must be cleared before controls are
    // marked with 1.
    controls.fill(0);
    for (const std::string& key : ReadIniKeys(ProgramPath("Skins/Main.ini"), "BUTTONINFO")) {
        const Rect r = ReadRect("Main.ini", "BUTTONINFO", key);
        // Grows each control by 10 pixels, one JPEG block and a little more, so x = 100 with w =
        // 32 marks columns 90 to 141. The clamping keeps setPixel() inside the picture for
        // controls near an edge.
        for (int y = std::max(0, r.y - 10); y < std::min(normal.height(), r.y + r.h + 10); ++y)
            for (int x = std::max(0, r.x - 10); x < std::min(normal.width(), r.x + r.w + 10); ++x)
                controls.setPixel(x, y, 1);
    }
    double sum = 0;
    int count = 0;
    // Every second pixel in both directions is enough for an average and costs a quarter of the
    // work.
    for (int y = 0; y < normal.height(); y += 2)
        for (int x = 0; x < normal.width(); x += 2) {
            if (controls.pixelIndex(x, y)) continue;
            const QColor a = normal.pixelColor(x, y), b = hover.pixelColor(x, y);
            sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            ++count;
        }
    // Guards the division below, and also fails if the marked areas cover so much that hardly any
    // background is left to judge.
    ASSERT_GT(count, 1000);
    EXPECT_LT(sum / (3.0 * count), 0.5);
}

// White marks what is cut away and black what stays. The shape is judged from a few sample points
// and the total number of white pixels.
TEST(SkinPictures, MasksCutOnlyTheRoundedCorners) {
    for (const char* layout : kLayoutFiles) {
        const QImage mask =
            LoadPicture(ReadIniString(ProgramPath(std::string("Skins/") + layout), "SCREEN", "Mask", ""));
        ASSERT_FALSE(mask.isNull()) << layout;
        int white = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                // pixel() returns the alpha value in the top byte, so it is removed before
                // comparing colours.
                const QRgb p = mask.pixel(x, y) & 0xFFFFFF;
                // A fatal check, so a mask with soft edges stops at its first bad pixel instead of
                // reporting thousands.
                ASSERT_TRUE(p == 0xFFFFFF || p == 0) << layout << " has a grey pixel at " << x << "," << y;
                white += p == 0xFFFFFF;
            }
        const int w = mask.width() - 1, h = mask.height() - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            EXPECT_EQ(mask.pixel(corner) & 0xFFFFFF, 0xFFFFFFu) << layout;
        EXPECT_EQ(mask.pixel(w / 2, 0) & 0xFFFFFF, 0u) << layout << ": the edges stay";
        EXPECT_EQ(mask.pixel(w / 2, h / 2) & 0xFFFFFF, 0u) << layout;
        // The limit of 400 white pixels is the area of four 10 x 10 squares, counted over the
        // whole mask and not for each corner.
        EXPECT_LT(white, 4 * 10 * 10) << layout << ": only the corners are cut";
    }
}

// ---- Light-mode template ----

TEST(LightModeTemplate, HasFourNamedModesWithAColourForEveryKeyLed) {
    const std::string path = ProgramPath("Skins/UserDengColor_3.userd");
    // The fallback of -1 lies outside the range, so a missing entry fails the first check.
    const int present = ReadIniInt(path, "PRESENTMODE", "mode", -1);
    EXPECT_GE(present, 0);
    EXPECT_LE(present, 3);
    // Collects each LED once even if several keys share it. Table entries with an index of
    // kLedCount or more are left out, and the Fn LED is added by its own constant.
    std::set<int> leds;
    for (const KeyButton& key : KeyButtonMap)
        if (key.ledIndex < kLedCount) leds.insert(key.ledIndex);
    for (const GKeyButton& key : GKeyButtons)
        if (key.ledIndex < kLedCount) leds.insert(key.ledIndex);
    leds.insert(kFnLedIndex);
    for (int mode = 0; mode < 4; ++mode) {
        const std::string name = ReadIniString(path, "MODENAME", std::to_string(mode), "");
        // A name of "0" is treated like a missing one.
        EXPECT_FALSE(name.empty() || name == "0") << "mode " << mode << " has no name";
        const std::string section = "Mode" + std::to_string(mode);
        const int tool = ReadIniInt(path, section, "tool", -1);
        EXPECT_TRUE(tool == 0 || tool == 1) << section;
        for (const char* colour : {"jcolor", "color"}) {
            int r = -1, g = -1, b = -1;
            // Components that are not read stay -1 and fail the range check too: "10,20" yields 2
            // instead of 3 and leaves b at -1.
            EXPECT_EQ(std::sscanf(ReadIniString(path, section, colour, "").c_str(), "%d,%d,%d", &r, &g, &b), 3);
            for (int c : {r, g, b}) EXPECT_TRUE(c >= 0 && c <= 255) << section << " " << colour;
        }
        for (int led : leds) {
            int r = -1, g = -1, b = -1, flag = -1;
            const std::string v = ReadIniString(path, section, std::to_string(led), "");
            // An LED line needs a fourth number after the colour, a flag of 0 or 1. The check is
            // fatal, so the test ends at the first incomplete LED.
            ASSERT_EQ(std::sscanf(v.c_str(), "%d,%d,%d,%d", &r, &g, &b, &flag), 4) << section << " LED " << led;
            for (int c : {r, g, b}) EXPECT_TRUE(c >= 0 && c <= 255) << section << " LED " << led;
            EXPECT_TRUE(flag == 0 || flag == 1) << section << " LED " << led;
        }
    }
}

}  // namespace
}  // namespace tessel::datatest
