/*
 * Checks how a mask picture is turned into a region: pixels whose colour lies in a given range are
 * cut out and the others remain. The tests paint small pictures in memory, pass them to
 * RegionFromMask with a colour and a tolerance, and compare the result by covered area or by
 * single points. The optional result keeps "no picture" apart from "a picture with nothing left".
 */
#include <gtest/gtest.h>

#include <QRect>
#include <vector>

#include "tests/support/qt_helpers.h"
#include "ui/framework/region_from_mask.h"

namespace tessel {
namespace {

// White reads the same in 0x00BBGGRR and in Qt's 0xRRGGBB order, so tests using it cannot notice
// swapped channels; the tolerance test does.
constexpr ColourRef kWhite = 0xFFFFFF;

// Two regions cover the same pixels (their rectangle lists may be split differently).
bool SameArea(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

TEST(RegionFromMask, WhiteTopLeftCornerIsCutOutAndEverythingElseRemains) {
    QImage mask = test::Solid(40, 30, Qt::black);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) mask.setPixel(x, y, qRgb(255, 255, 255));

    const std::optional<QRegion> region = RegionFromMask(mask, kWhite, 0);
    ASSERT_TRUE(region.has_value());
    // The square covers 0 to 9 in both directions, so (9, 9) is the last pixel cut out and (10, 0)
    // and (0, 10) are the first ones kept.
    EXPECT_TRUE(SameArea(*region, QRegion(0, 0, 40, 30).subtracted(QRegion(0, 0, 10, 10))));
    EXPECT_FALSE(region->contains(QPoint(0, 0)));
    EXPECT_FALSE(region->contains(QPoint(9, 9)));
    EXPECT_TRUE(region->contains(QPoint(10, 0)));
    EXPECT_TRUE(region->contains(QPoint(0, 10)));
    EXPECT_TRUE(region->contains(QPoint(39, 29)));
}

TEST(RegionFromMask, ManyRunsGiveTheSameRegionAsOneStep) {
    // Every other pixel opaque on 100 x 60: 50 runs a row, 3000 runs in all, beyond one batch of 2000.
    QImage mask = test::Solid(100, 60, Qt::white);
    std::vector<QRect> runs;
    for (int y = 0; y < 60; ++y) {
        // The start shifts by one on odd rows: 0, 2, ... 98, then 1, 3, ... 99. Opaque pixels thus
        // touch only at their corners and no run can merge with a neighbour.
        for (int x = (y % 2); x < 100; x += 2) {
            mask.setPixel(x, y, qRgb(0, 0, 0));
            // Runs are added top to bottom and left to right, the order QRegion::setRects requires
            // of its list.
            runs.emplace_back(x, y, 1, 1);
        }
    }
    // Guards the test itself: with a batch size of 3000 or more, one batch would hold all the runs
    // and joining batches would go untested.
    ASSERT_GT(runs.size(), static_cast<size_t>(kRegionBatchSize));
    QRegion oneStep;
    oneStep.setRects(runs.data(), static_cast<int>(runs.size()));

    const std::optional<QRegion> region = RegionFromMask(mask, kWhite, 0);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(SameArea(*region, oneStep));
    EXPECT_EQ(region->boundingRect(), QRect(0, 0, 100, 60));
    EXPECT_FALSE(region->contains(QPoint(1, 0)));
    EXPECT_TRUE(region->contains(QPoint(1, 1)));
}

TEST(RegionFromMask, OnlyColoursInsideTheToleranceAreTransparent) {
    // Colours are 0x00BBGGRR: transparent red from 200 to 210, green and blue exactly 0.
    QImage mask(4, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(199, 0, 0));  // below the range: opaque
    mask.setPixel(1, 0, qRgb(200, 0, 0));  // transparent
    mask.setPixel(2, 0, qRgb(210, 0, 0));  // transparent
    mask.setPixel(3, 0, qRgb(210, 1, 0));  // green outside: opaque
    // Red is the low byte here, so 0xC8 is 200 and 0x0A allows 10 more; qRgb takes red first
    // instead.
    const std::optional<QRegion> region = RegionFromMask(mask, 0x0000C8, 0x00000A);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(SameArea(*region, QRegion(0, 0, 1, 1).united(QRegion(3, 0, 1, 1))));
}

TEST(RegionFromMask, ToleranceIsCappedAt255) {
    QImage mask(2, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(255, 255, 255));
    mask.setPixel(1, 0, qRgb(250, 250, 250));
    // 250 + 255 is 505 and must stop at 255. Kept to one byte without the cap it would be 249,
    // below the start of the range, and both pixels would stay opaque.
    const std::optional<QRegion> region = RegionFromMask(mask, 0xFAFAFA, 0xFFFFFF);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->isEmpty());
}

TEST(RegionFromMask, AllWhiteGivesAnEmptyRegionAndNoPictureGivesNone) {
    const std::optional<QRegion> empty = RegionFromMask(test::Solid(8, 8, Qt::white), kWhite, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(RegionFromMask(QImage(), kWhite, 0).has_value());
}

}  // namespace
}  // namespace tessel
