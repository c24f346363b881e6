// The colour controls of the lighting panel: the drop-down colour button with its palette and colour dialog,
// the palette list box, and the clickable picture.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/framework/colour_button.h"
#include "ui/framework/colour_combo_box.h"
#include "ui/framework/picture_static.h"

namespace tessel {
namespace {

constexpr ColourRef kGreen = 0x00FF00;

// The palette's swatches, in the order of the palette's colours, and its second button last.
std::vector<QToolButton*> PaletteButtons(CColourButton& button) {
    // The buttons come in the order they were added to the palette, and the tests rely on this to
    // turn a colour's index into its swatch.
    const QList<QToolButton*> found = button.Palette()->findChildren<QToolButton*>();
    return {found.begin(), found.end()};
}

TEST(ColourButton, ASwatchOfThePaletteIsChosenAndReported) {
    CColourButton button(nullptr, 1152);
    QSignalSpy chosen(&button, &CColourButton::ColourChosen);
    const auto colours = CColourButton::PaletteColours();
    // Looked up rather than written as a fixed index, so rearranging the palette's colours does
    // not break the test.
    const auto green = std::find(colours.begin(), colours.end(), kGreen);
    ASSERT_NE(green, colours.end());

    const std::vector<QToolButton*> buttons = PaletteButtons(button);
    ASSERT_EQ(buttons.size(), colours.size() + 1) << "one swatch per colour and the other button";
    // The colour's distance from the start of the list is also its button's index.
    buttons[static_cast<std::size_t>(green - colours.begin())]->click();

    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1152);
    EXPECT_EQ(chosen[0][1].value<ColourRef>(), kGreen);
    EXPECT_EQ(button.Colour(), kGreen);
    const auto* grid = button.Palette()->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), CColourButton::kPaletteColumns);
}

TEST(ColourButton, TheOtherButtonAsksTheColourDialogAndACancelChangesNothing) {
    CColourButton button(nullptr, 1155);
    // Stands in until a colour is chosen, and is then also what the dialog is offered as its
    // initial colour.
    button.SetAutomaticColour(0x123456);
    EXPECT_EQ(button.Colour(), 0x123456u) << "no colour chosen: the automatic colour";
    QSignalSpy chosen(&button, &CColourButton::ColourChosen);
    // Captured by reference, so one callback serves both clicks: empty it acts as a cancel, and
    // once filled below it acts as a choice.
    std::optional<ColourRef> answer;
    ColourRef offered = 0;
    button.SetColourDialog([&](ColourRef initial, QWidget*) {
        offered = initial;
        return answer;
    });

    PaletteButtons(button).back()->click();  // cancelled
    EXPECT_EQ(offered, 0x123456u);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(button.Colour(), 0x123456u);

    // The callback now returns a colour, so the same click is reported and replaces the automatic
    // colour.
    answer = 0x0000FF;
    PaletteButtons(button).back()->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][1].value<ColourRef>(), 0x0000FFu);
    EXPECT_EQ(button.Colour(), 0x0000FFu);

    button.SetColour(kGreen);  // set by the program: shown, not reported
    EXPECT_EQ(button.Colour(), kGreen);
    EXPECT_EQ(chosen.count(), 1);
}

TEST(ColourComboBox, ReportsTheLineTheUserPicksNotTheOneTheProgramSets) {
    const ColourRef colours[] = {0x000000, 0xFFFFFF, 0x0000FF};
    CColorComboBox box(nullptr, 1229, colours);
    QSignalSpy picked(&box, &CColorComboBox::LinePicked);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.LineColour(2), 0x0000FFu);
    EXPECT_EQ(box.LineColour(3), 0u) << "a line the box does not have";
    EXPECT_TRUE(box.itemText(1).isEmpty()) << "swatches without text";

    box.SetSelection(1);
    EXPECT_EQ(box.currentIndex(), 1);
    box.SetSelection(7);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(picked.count(), 0);

    // Selects a line again, since the call with 7 left none. The Down key then moves from 1 to 2,
    // and that is the only change the spy sees.
    box.SetSelection(1);
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toInt(), 1229);
    EXPECT_EQ(picked[0][1].toInt(), 2);
}

TEST(PictureStatic, AClickInsideIsReportedAndTheNameOfThePictureKept) {
    CPictureStatic picture(nullptr, 1149);
    // Makes the control as large as the picture, so that (10, 10) is inside it.
    picture.resize(56, 32);
    picture.SetPicture(QStringLiteral("leftdown"), QImage(56, 32, QImage::Format_RGB32));
    EXPECT_EQ(picture.PictureName(), QStringLiteral("leftdown"));
    QSignalSpy clicked(&picture, &CPictureStatic::Clicked);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&picture, Qt::RightButton, {}, QPoint(10, 10));
    // Two clicks were sent but one is counted: the right button is ignored.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1149);
}

}  // namespace
}  // namespace tessel
