/*
 * Tests how an image button picks and draws its face, first through the plain function that maps a
 * state to a face, then on a real button in a shown window. The button is given pointers to the
 * fixture's images, each of a single colour, so one pixel of a grabbed drawing tells which face
 * was used. The tests change the button's state by events and setters and then read that pixel or
 * ask for the current face. Later ones cover frames, text, the draw callback and tooltips in the
 * same way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "tests/support/qt_helpers.h"
#include "ui/framework/png_button.h"

namespace tessel {
namespace {

TEST(ChooseFace, FirstMatchWins) {
    struct Case {
        const char* name;
        ButtonState state;
        FaceKind expected;
    };
    // The order is disabled, two-face mode, pressed, hover, checked, normal. The cases also set
    // flags that rank lower, so a swapped pair of checks gives the wrong face. Fields left out
    // keep their defaults, and the first case shows that a button counts as enabled by default.
    const Case cases[] = {
        {"nothing set: normal", {}, FaceKind::Normal},
        {"checked", {.checked = true}, FaceKind::Checked},
        {"hover before checked", {.hover = true, .checked = true}, FaceKind::Hover},
        {"pressed before hover", {.pressed = true, .hover = true, .checked = true}, FaceKind::Pressed},
        {"disabled before pressed",
         {.enabled = false, .pressed = true, .hover = true, .checked = true},
         FaceKind::Disabled},
        {"disabled before two-face mode",
         {.enabled = false, .twoFaceMode = true, .alternateSelector = true},
         FaceKind::Disabled},
        {"two-face mode before pressed: first face",
         {.twoFaceMode = true, .pressed = true, .hover = true},
         FaceKind::Alternate1},
        {"two-face mode with the selector: second face",
         {.twoFaceMode = true, .alternateSelector = true, .pressed = true, .hover = true, .checked = true},
         FaceKind::Alternate2},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseFace(c.state), c.expected) << c.name;
}

// A shown button with one solid surface per state, to tell from a drawing which face was used.
class PngButtonTest : public testing::Test {
protected:
    void SetUp() override {
        window_.resize(100, 100);
        // The window is the parent and deletes the button, so the fixture does not.
        button_ = new CPngButton(&window_, 1001);
        button_->setGeometry(10, 10, 20, 20);
        button_->SetFaces(10, 10, &normal_, &hover_, &pressed_, &disabled_, &checked_, false);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Grabbing renders the widget afresh, so the pixel shows the state at this moment. The point
    // (5, 5) is well inside the 20 by 20 button.
    QRgb Drawn() { return button_->grab().toImage().pixel(5, 5); }
    void Enter() {
        // Sent directly, so hovering does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button_->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button_, &enter);
    }

    QWidget window_;
    CPngButton* button_ = nullptr;
    QImage normal_ = test::Solid(100, 100, QColor(10, 10, 10));
    QImage hover_ = test::Solid(100, 100, QColor(20, 20, 20));
    QImage pressed_ = test::Solid(100, 100, QColor(30, 30, 30));
    QImage disabled_ = test::Solid(100, 100, QColor(40, 40, 40));
    QImage checked_ = test::Solid(100, 100, QColor(50, 50, 50));
    QImage alternate1_ = test::Solid(100, 100, QColor(60, 60, 60));
    QImage alternate2_ = test::Solid(100, 100, QColor(70, 70, 70));
};

TEST_F(PngButtonTest, EachStateDrawsItsFace) {
    EXPECT_EQ(Drawn(), normal_.pixel(0, 0));
    // The states pile up from here: the button stays checked while hovered, and hovered while
    // down, so each step shows the newer state winning over those before it.
    button_->SetChecked(true, true);
    EXPECT_EQ(Drawn(), checked_.pixel(0, 0));
    Enter();
    EXPECT_TRUE(button_->IsHover());
    EXPECT_EQ(Drawn(), hover_.pixel(0, 0));
    button_->setDown(true);
    EXPECT_EQ(Drawn(), pressed_.pixel(0, 0));
    EXPECT_EQ(button_->CurrentFace(), &pressed_);
}

TEST_F(PngButtonTest, DisabledFaceWinsOverHover) {
    Enter();
    // The hover is set first and not taken back, so the disabled face has to win over it.
    button_->setEnabled(false);
    EXPECT_EQ(Drawn(), disabled_.pixel(0, 0));
    EXPECT_EQ(button_->CurrentFaceKind(), FaceKind::Disabled);
}

TEST_F(PngButtonTest, TwoFaceModeIgnoresHoverAndPress) {
    button_->SetTwoFaceMode(&alternate1_, &alternate2_, true, false, true);
    Enter();
    button_->setDown(true);
    EXPECT_EQ(Drawn(), alternate1_.pixel(0, 0));
    // Only the fourth argument differs from the first call, and it switches from the first
    // alternate to the second, with hover and press still set.
    button_->SetTwoFaceMode(&alternate1_, &alternate2_, true, true, true);
    EXPECT_EQ(Drawn(), alternate2_.pixel(0, 0));
}

TEST_F(PngButtonTest, DoubleClickGivesTwoClicks) {
    // Through the window system, as a real mouse: press, release, press (a double-click), release.
    QSignalSpy clicks(button_, &QAbstractButton::clicked);
    QWindow* window = window_.windowHandle();
    // Events sent to a QWindow use the window's coordinates: (5, 5) in the button is (15, 15)
    // here.
    const QPoint inButton = button_->mapTo(&window_, QPoint(5, 5));
    QTest::mouseDClick(window, Qt::LeftButton, {}, inButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(PngButtonTest, FrameModeDrawsAFrameInsteadOfTheFace) {
    button_->SetFrameMode(0x0000FF, 50, true);  // red, as 0x00BBGGRR
    const QImage drawn = button_->grab().toImage();
    // The pixel is at the left edge, where the frame runs; (10, 10) below is in the middle of the
    // button.
    EXPECT_EQ(drawn.pixel(1, 5), qRgb(255, 0, 0));
    EXPECT_NE(drawn.pixel(10, 10), normal_.pixel(0, 0));  // no face inside the frame
    // Switching the mode off must bring the face back without another SetFaces.
    button_->SetFrameMode(0, 0, false);
    EXPECT_EQ(Drawn(), normal_.pixel(0, 0));
}

TEST_F(PngButtonTest, AfterDrawCallbackTellsWhetherTheNormalFaceWasDrawn) {
    std::vector<bool> calls;
    button_->SetAfterDrawCallback([&](CPngButton* b, bool normalFace) {
        EXPECT_EQ(b, button_);
        calls.push_back(normalFace);
    });
    button_->Draw();
    button_->SetChecked(true, true);
    // At least two, not exactly two, because the window system may ask for further draws. The
    // first call comes from the unchecked button and the last from the checked one, so only these
    // are judged.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(calls.front());
    EXPECT_FALSE(calls.back());
}

TEST_F(PngButtonTest, TextIsDrawnInTheColourOfTheState) {
    button_->setGeometry(0, 0, 80, 30);
    button_->SetFaces(1, 1, &normal_, &hover_, &pressed_, &disabled_, &checked_, false);
    button_->setText(QStringLiteral("MMMMMMMM"));
    // The first colour is for the normal state and the fourth for the disabled one. None of them
    // equals a face's colour, so a matching pixel can only be text. Large bold letters have
    // strokes wide enough for pixels of the pure colour, not just blended edges.
    button_->SetTextStyle(true, 14, QStringLiteral("DejaVu Sans"), 0x0000FF, 0x00FF00, 0xFF0000, 0x7F7F7F, 0xFFFFFF);
    auto countColour = [&](QRgb colour) {
        const QImage drawn = button_->grab().toImage();
        int n = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) n += drawn.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(countColour(qRgb(255, 0, 0)), 0);  // normal colour 0x0000FF is red
    button_->setEnabled(false);
    // The normal colour must be gone altogether, not merely joined by the disabled one.
    EXPECT_EQ(countColour(qRgb(255, 0, 0)), 0);
    EXPECT_GT(countColour(qRgb(127, 127, 127)), 0);
}

TEST_F(PngButtonTest, BoldRotatedTextIsTiltedAndCentred) {
    // The five faces are the same black and the text is white in all states, so any pixel brighter
    // than 128 belongs to a letter.
    const QImage dark = test::Solid(200, 200, Qt::black);
    window_.resize(200, 200);
    button_->setGeometry(0, 0, 120, 120);
    button_->SetFaces(1, 1, &dark, &dark, &dark, &dark, &dark, false);
    button_->setText(QStringLiteral("MMMMMMMMMM"));
    button_->SetTextStyle(true, 10, QStringLiteral("DejaVu Sans"), 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    // The extent of the text's pixels: its centre, and how far it rises from left to right.
    auto measure = [&](int escapement) {
        button_->SetEscapement(escapement, true);
        const QImage drawn = button_->grab().toImage();
        QRect box;
        long sumX = 0, sumY = 0, n = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) > 128) {
                    // Uniting with a null rectangle gives the other one, so the box starts at the
                    // first bright pixel and grows from there.
                    box |= QRect(x, y, 1, 1);
                    sumX += x;
                    sumY += y;
                    ++n;
                }
        return std::make_pair(box, QPointF(double(sumX) / n, double(sumY) / n));
    };
    const auto [flat, flatCentre] = measure(0);
    // The angle is in tenths of a degree. The button is 120 by 120, so centred text has its middle
    // near (60, 60) whatever the tilt; 4 pixels are allowed for the shapes of the letters.
    const auto [tilted, tiltedCentre] = measure(268);
    EXPECT_NEAR(tiltedCentre.x(), 60, 4);
    EXPECT_NEAR(tiltedCentre.y(), 60, 4);
    // Turned by 26.8 degrees the run of letters is about tan(26.8) = 0.5 of its width tall.
    EXPECT_GT(tilted.height(), flat.height() + tilted.width() / 3);
}

TEST_F(PngButtonTest, EmptyTooltipTextChangesNothing) {
    button_->SetTooltip(QStringLiteral("Close"), true);
    // The call with no text is ignored as a whole: its false does not switch the tooltip off
    // either. With a text, as below, both the text and the active flag are taken over.
    button_->SetTooltip(QString(), false);
    EXPECT_EQ(button_->TooltipText(), QStringLiteral("Close"));
    EXPECT_TRUE(button_->TooltipActive());
    button_->SetTooltip(QStringLiteral("Minimise"), false);
    EXPECT_EQ(button_->TooltipText(), QStringLiteral("Minimise"));
    EXPECT_FALSE(button_->TooltipActive());
}

TEST_F(PngButtonTest, ButtonWithoutSurfacesDrawsNoFace) {
    // A local child is destroyed before the window and takes itself off the parent's list, so it
    // is not deleted twice.
    CPngButton bare(&window_);
    bare.setGeometry(50, 50, 20, 20);
    // A child added to a window that is already visible stays hidden until it is shown.
    bare.show();
    bare.Draw();
    // Drawing without SetFaces has to get by with no image, and the current face is then null,
    // which callers must allow for.
    EXPECT_EQ(bare.CurrentFace(), nullptr);
}

}  // namespace
}  // namespace tessel
