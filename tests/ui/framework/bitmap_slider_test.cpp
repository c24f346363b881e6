// The image slider: what the user's keys, mouse and wheel report, and that positions set by the program are
// not reported.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "ui/framework/bitmap_slider.h"

namespace tessel {
namespace {

constexpr int kSliderId = 1178;

class BitmapSliderTest : public testing::Test {
protected:
    void SetUp() override {
        // The range is set before the position, which is held within it. The page step of 10 is
        // larger than the whole range, so a page key goes straight to an end.
        slider_.SetRange(0, 5);
        slider_.SetPageStep(10);
        slider_.resize(116, 20);  // thumb 16 wide: positions 0..5 have their centres at x = 8, 28, ..., 108
        slider_.SetPosition(2);
    }
    // The positions reported since the last call.
    std::vector<int> Reported() {
        std::vector<int> positions;
        for (const QList<QVariant>& args : spy_) {
            EXPECT_EQ(args.at(0).toInt(), kSliderId);
            positions.push_back(args.at(1).toInt());
        }
        // Emptied so that the next call returns only newer reports.
        spy_.clear();
        return positions;
    }
    // The thumb's centre travels 116 - 16 = 100 pixels over 5 steps, 20 for each, starting half a
    // thumb from the edge: position 4 is at 88.
    static int XOf(int position) { return 8 + 20 * position; }

    CBitmapSlider slider_{nullptr, kSliderId};
    // Declared after the slider, because members are constructed in order and the spy connects to
    // a finished object.
    QSignalSpy spy_{&slider_, &CBitmapSlider::PositionReported};
};

TEST_F(BitmapSliderTest, KeysMoveWithinTheRangeAndReportOnlyChanges) {
    struct Case {
        const char* name;
        int start;
        Qt::Key key;
        std::vector<int> reported;
    };
    const Case cases[] = {
        {"right arrow: one step up", 2, Qt::Key_Right, {3}},
        {"left arrow: one step down", 2, Qt::Key_Left, {1}},
        {"left arrow at the minimum: nothing", 0, Qt::Key_Left, {}},
        {"right arrow at the maximum: nothing", 5, Qt::Key_Right, {}},
        {"page down is held at the maximum", 2, Qt::Key_PageDown, {5}},
        {"page up is held at the minimum", 2, Qt::Key_PageUp, {0}},
        {"home", 4, Qt::Key_Home, {0}},
        {"end", 1, Qt::Key_End, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider_.SetPosition(c.start);
        QTest::keyClick(&slider_, c.key);
        EXPECT_EQ(Reported(), c.reported);
        // With no report the position must still be the start; otherwise it must agree with the
        // last one reported.
        EXPECT_EQ(slider_.Position(), c.reported.empty() ? c.start : c.reported.back());
    }
}

TEST_F(BitmapSliderTest, DraggingReportsEachNewPositionAndTheRelease) {
    // A press away from the thumb moves it there at once, from 2 to 4, and reports it.
    QTest::mousePress(&slider_, Qt::LeftButton, {}, QPoint(XOf(4), 10));
    QTest::mouseMove(&slider_, QPoint(XOf(4) + 3, 10));  // still position 4
    QTest::mouseMove(&slider_, QPoint(XOf(5), 10));
    QTest::mouseMove(&slider_, QPoint(XOf(5) + 40, 10));  // past the end: held at 5
    QTest::mouseRelease(&slider_, Qt::LeftButton, {}, QPoint(XOf(5) + 40, 10));
    // The release reports 5 again although nothing changed, while the moves that stay on the same
    // position add no report.
    EXPECT_EQ(Reported(), (std::vector<int>{4, 5, 5})) << "press, move to 5, release";
    EXPECT_EQ(slider_.Position(), 5);

    QTest::mouseMove(&slider_, QPoint(XOf(0), 10));  // not pressed: no drag
    EXPECT_TRUE(Reported().empty());
}

TEST_F(BitmapSliderTest, EachWheelNotchIsOneStep) {
    const QPointF at(XOf(2), 10);
    auto turn = [&](int delta) {
        QWheelEvent wheel(at, slider_.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&slider_, &wheel);
    };
    // A notch is 120, and a negative turn raises the position: one notch goes from 2 to 3, then
    // two go to 5.
    turn(-120);
    turn(-240);
    EXPECT_EQ(Reported(), (std::vector<int>{3, 5}));
    turn(60);  // half a notch moves nothing
    EXPECT_TRUE(Reported().empty());
    // The earlier half notch was kept, so 60 + 60 makes one whole notch and the position falls
    // from 5 to 4.
    turn(60);
    EXPECT_EQ(Reported(), (std::vector<int>{4}));
}

TEST_F(BitmapSliderTest, PositionsSetByTheProgramAreHeldInRangeAndNotReported) {
    // Values outside 0 to 5 are moved to the nearer end rather than refused.
    slider_.SetPosition(9);
    EXPECT_EQ(slider_.Position(), 5);
    slider_.SetPosition(-3);
    EXPECT_EQ(slider_.Position(), 0);
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
}  // namespace tessel
