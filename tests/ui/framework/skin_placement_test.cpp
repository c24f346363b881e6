/*
 * Checks the path from a line of layout text to a widget's geometry and picture. ParseSkinRect
 * turns "x,y,width,height" into a rectangle, with 1 for whatever is not read, and the placement
 * functions look up a section and key in an INI file and apply the rectangle to a control. The
 * fixture writes such a file and makes a surface whose pixel colours tell their own position, so a
 * grabbed button shows which part of the surface it drew.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <climits>

#include "base/skin_rect.h"
#include "tests/support/qt_helpers.h"
#include "ui/framework/png_button.h"
#include "ui/framework/skin_placement.h"

namespace tessel {
namespace {

TEST(ParseSkinRect, NumbersThatDoNotParseKeepTheDefault) {
    struct Case {
        const char* value;
        SkinRect expected;
    };
    // Reading stops at the first number that fails: "7,x,30,40" keeps 7 and leaves the other three
    // at 1, although 30 and 40 are valid. Spaces may stand before a number but not before a comma,
    // and values too large for an int end at its limits.
    const Case cases[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"5,6", {5, 6, 1, 1}},
        {"", {1, 1, 1, 1}},
        {"1,1,1,1,x", {1, 1, 1, 1}},
        {"7,x,30,40", {7, 1, 1, 1}},
        {" 8, 9,-3,+4", {8, 9, -3, 4}},
        {"8 ,9", {8, 1, 1, 1}},
        {"abc", {1, 1, 1, 1}},
        {"99999999999,-99999999999", {INT_MAX, INT_MIN, 1, 1}},
        {"3;4", {3, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSkinRect(c.value), c.expected) << c.value;
}

TEST(ParseSkinRect, OnlyTheFirst259CharactersAreRead) {
    // After 257 spaces, "12" takes characters 258 and 259. The comma and "34" lie beyond the
    // limit, so only x is read.
    std::string longValue(257 + 5, ' ');
    longValue.replace(257, 5, "12,34");
    EXPECT_EQ(ParseSkinRect(longValue), (SkinRect{12, 1, 1, 1}));
}

class SkinPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        layout_ = dir_.Write("Test.ini",
                             "[BUTTONINFO]\n"
                             "PLACED=10,20,30,40\n"
                             "HIDDEN=1,1,30,40\n"
                             "SHORT=5,6\n"
                             "ARROW=50,60,12,8\n"
                             "[BUTTONINFO2]\n"
                             "FACE=1,1,0,0\n");
        surface_ = test::CoordinateImage(200, 150);
    }

    test::TempFolder dir_;
    std::string layout_;
    QImage surface_;
};

TEST_F(SkinPlacementTest, ImageButtonIsPlacedAndShowsTheSurfaceFromOneLeftAndAbove) {
    QWidget window;
    window.resize(200, 150);
    CPngButton button(&window);
    // The same surface is given for all five pictures, so the pixels checked below do not depend
    // on which one the button draws.
    PlaceImageButton(button, layout_, "BUTTONINFO", "PLACED", {&surface_, &surface_, &surface_, &surface_, &surface_});
    EXPECT_EQ(button.geometry(), QRect(10, 20, 30, 40));
    EXPECT_TRUE(button.isEnabled());

    const QImage drawn = button.grab().toImage();
    ASSERT_EQ(drawn.size(), QSize(30, 40));
    // The face starts one pixel left of and above the button's place: (10, 20) gives (9, 19), and
    // the last pixel gives 9 + 29 = 38 and 19 + 39 = 58.
    EXPECT_EQ(drawn.pixel(0, 0), surface_.pixel(9, 19));
    EXPECT_EQ(drawn.pixel(29, 39), surface_.pixel(38, 58));
}

TEST_F(SkinPlacementTest, PlacementAtOneOneDisablesAnImageButtonWhateverItsSize) {
    QWidget window;
    CPngButton hidden(&window);
    // Position 1,1 alone marks a button as unused; the size 30 x 40 is still applied.
    PlaceImageButton(hidden, layout_, "BUTTONINFO", "HIDDEN", {&surface_, &surface_, &surface_, &surface_, &surface_});
    EXPECT_FALSE(hidden.isEnabled());
    EXPECT_EQ(hidden.size(), QSize(30, 40));

    CPngButton missing(&window);
    // A missing key gives 1,1,1,1 and so disables the button by the same rule, here without any
    // surfaces.
    PlaceImageButton(missing, layout_, "BUTTONINFO", "NOT_THERE", {});
    EXPECT_FALSE(missing.isEnabled());
    EXPECT_EQ(missing.geometry(), QRect(1, 1, 1, 1));
}

TEST_F(SkinPlacementTest, TwoNumbersMoveTheControlAndSizeItOneByOne) {
    QWidget window;
    QLabel label(&window);
    PlaceControl(label, layout_, "BUTTONINFO", "SHORT");
    EXPECT_EQ(label.geometry(), QRect(5, 6, 1, 1));
}

TEST_F(SkinPlacementTest, MissingFileGivesTheDefaultPlacement) {
    QWidget window;
    QLabel label(&window);
    PlaceControl(label, dir_.File("Absent.ini"), "BUTTONINFO", "PLACED");
    EXPECT_EQ(label.geometry(), QRect(1, 1, 1, 1));
}

TEST_F(SkinPlacementTest, MoveKeepsTheSize) {
    QWidget window;
    QLabel label(&window);
    label.setGeometry(0, 0, 70, 25);
    // Only the 10,20 of the key is used; its 30,40 is ignored in favour of the size set above.
    MoveControlTo(label, layout_, "BUTTONINFO", "PLACED");
    EXPECT_EQ(label.geometry(), QRect(10, 20, 70, 25));
}

TEST_F(SkinPlacementTest, SplitButtonTakesItsFaceFromTheSecondKeyAndStaysEnabled) {
    QWidget window;
    CPngButton arrow(&window);
    // The first key gives the place and size, the second the face position. FACE is at 1,1, but
    // that rule for disabling does not apply to the face key.
    PlaceImageButtonSplit(arrow, layout_, "BUTTONINFO", "ARROW", "BUTTONINFO2", "FACE", &surface_);
    EXPECT_EQ(arrow.geometry(), QRect(50, 60, 12, 8));
    EXPECT_TRUE(arrow.isEnabled());
    EXPECT_EQ(arrow.FaceOffset(), QPoint(1, 1));
    // Face positions count from 1: an offset of (1, 1) starts at the surface's first pixel, so
    // button and surface coordinates agree.
    EXPECT_EQ(arrow.grab().toImage().pixel(3, 2), surface_.pixel(3, 2));
}

TEST_F(SkinPlacementTest, StateSurfaceIsTheClientAreaPlusAHundred) {
    test::SaveImage(dir_, "state.png", test::CoordinateImage(400, 300));
    StateSurface surface;
    ASSERT_TRUE(LoadStateSurface(surface, dir_.Path(), "state.png", QSize(120, 80)));
    EXPECT_EQ(surface.size(), QSize(220, 180));
    // The last pixel still carries its own coordinates, so the 400 x 300 picture is cut to 220 x
    // 180 and not scaled down.
    EXPECT_EQ(surface.pixel(219, 179), qRgb(219, 179, 0x40));

    StateSurface blank;
    // A failed load is reported, yet the surface still gets its full size.
    EXPECT_FALSE(LoadStateSurface(blank, dir_.Path(), "missing.jpg", QSize(120, 80)));
    EXPECT_EQ(blank.size(), QSize(220, 180));
}

}  // namespace
}  // namespace tessel
