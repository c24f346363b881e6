/*
 * Runs the skinned dialog on real files: the dialog tests write pictures and a layout ini into a
 * temporary folder, build a dialog on them, and check its size, shape, error reports and dragging.
 * ApplySkin has to come first, as it reads the layout and sets the size. The pictures themselves
 * are decoded later, by the first show or by FinishSkin, so a shape is tested after one of these.
 * The last test checks the ini reader alone.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "base/cini_file.h"
#include "tests/support/qt_helpers.h"
#include "ui/framework/base_dialog.h"

namespace tessel {
namespace {

// Whether the window's shape leaves out the point: by its mask where windows have shapes, else by a
// transparent pixel of its background.
bool CutAway(const CBaseDialog& dialog, QPoint point) {
    // Both branches need the pictures decoded: before that the background is a null image, which
    // has no pixel to read.
    if (CBaseDialog::WindowShapesSupported()) return !dialog.mask().contains(point);
    return qAlpha(dialog.Background().pixel(point)) == 0;
}

// Records what the dialog reports of its skin pictures at first show.
class ReportingDialog : public CBaseDialog {
public:
    using CBaseDialog::CBaseDialog;
    // One entry per report, so the size also shows that a failure was not reported twice.
    std::vector<std::string> failures;

protected:
    void OnSkinPictureFailed(const std::string& error) override { failures.push_back(error); }
};

class BaseDialogTest : public testing::Test {
protected:
    void SetUp() override {
        QImage background = test::Solid(120, 80, QColor(30, 32, 36));
        // White in the mask means cut away. The square covers x and y from 0 to 9, so (5, 5) is
        // outside the window's shape and (10, 0) is the first kept pixel of the top row.
        QImage mask = test::Solid(120, 80, Qt::black);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) mask.setPixel(x, y, qRgb(255, 255, 255));
        test::SaveImage(dir_, "back.bmp", background);
        test::SaveImage(dir_, "mask.bmp", mask);
    }
    // A fixture member outlives the dialogs made in a test body, which still need the files at
    // their first show.
    test::TempFolder dir_;
};

TEST_F(BaseDialogTest, SkinSizesAndShapesTheWindow) {
    const std::string layout = dir_.Write("Dlg.ini", "[SCREEN]\nMain=back.bmp\nMask=mask.bmp\n");
    CBaseDialog dialog(nullptr, layout, dir_.Path());
    ASSERT_EQ(dialog.ApplySkin(), "");
    EXPECT_EQ(dialog.size(), QSize(120, 80));
    // A hidden window holds no pictures; showing it decodes them and cuts the shape.
    EXPECT_TRUE(dialog.SkinPending());
    EXPECT_TRUE(dialog.Background().isNull());
    dialog.show();
    EXPECT_FALSE(dialog.SkinPending());
    EXPECT_EQ(dialog.Background().size(), QSize(120, 80));
    EXPECT_TRUE(CutAway(dialog, QPoint(5, 5)));
    // The two kept points lie on the edges: one just right of the 10-pixel square, the other the
    // last pixel of the 120 by 80 picture. A cut that is one pixel too wide fails here.
    EXPECT_FALSE(CutAway(dialog, QPoint(10, 0)));
    EXPECT_FALSE(CutAway(dialog, QPoint(119, 79)));
    EXPECT_FALSE(dialog.IsSkinning());
}

TEST_F(BaseDialogTest, WithoutMaskTheBackgroundsWhitePixelsAreCutOut) {
    QImage background = test::Solid(50, 40, QColor(30, 32, 36));
    background.setPixel(49, 39, qRgb(255, 255, 255));
    test::SaveImage(dir_, "plain.bmp", background);
    const std::string layout = dir_.Write("Plain.ini", "[SCREEN]\nMain=plain.bmp\n");
    CBaseDialog dialog(nullptr, layout, dir_.Path());
    ASSERT_EQ(dialog.ApplySkin(), "");
    // Decodes the pictures and cuts the shape without a show, so this window can be checked while
    // hidden.
    ASSERT_EQ(dialog.FinishSkin(), "");
    EXPECT_TRUE(CutAway(dialog, QPoint(49, 39)));
    EXPECT_FALSE(CutAway(dialog, QPoint(48, 39)));
}

// A picture whose header reads at start-up but whose body is damaged: the window still shows, and says which
// file failed.
TEST_F(BaseDialogTest, PictureWithADamagedBodyIsReportedAtFirstShow) {
    test::SaveImage(dir_, "whole.png", test::CoordinateImage(120, 80));
    const std::string whole = test::ReadText(dir_.Path() / "whole.png");
    // In a PNG the signature and header chunk take the first 33 bytes, so 64 bytes keep the
    // picture's size readable but lose most of what follows.
    dir_.Write("damaged.png", whole.substr(0, 64));
    const std::string layout = dir_.Write("Damaged.ini", "[SCREEN]\nMain=damaged.png\n");
    ReportingDialog dialog(nullptr, layout, dir_.Path());
    ASSERT_EQ(dialog.ApplySkin(), "") << "the header alone is read before the first show";
    dialog.show();
    EXPECT_TRUE(dialog.isVisible());
    // The failure comes through the virtual handler, since ApplySkin has long since returned.
    ASSERT_EQ(dialog.failures.size(), 1u);
    EXPECT_NE(dialog.failures[0].find("damaged.png"), std::string::npos) << dialog.failures[0];
}

TEST_F(BaseDialogTest, MissingOrUndecodablePictureIsReportedByName) {
    dir_.Write("broken.jpg", "not a picture");
    struct Case {
        const char* name;
        const char* ini;
        const char* named;
    };
    const Case cases[] = {
        {"no Main: the bare skin folder is not a picture", "[SCREEN]\nMask=mask.bmp\n", ""},
        {"missing background", "[SCREEN]\nMain=absent.jpg\n", "absent.jpg"},
        {"undecodable mask", "[SCREEN]\nMain=back.bmp\nMask=broken.jpg\n", "broken.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same ini name is overwritten for each case, so the dialog must be built after the
        // write.
        const std::string layout = dir_.Write("Bad.ini", c.ini);
        CBaseDialog dialog(nullptr, layout, dir_.Path());
        const std::string error = dialog.ApplySkin();
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // A failed ApplySkin leaves nothing waiting to be decoded at a later show.
        EXPECT_FALSE(dialog.SkinPending());
    }
}

TEST_F(BaseDialogTest, DraggingTheBackgroundMovesTheWindowAndControlsDoNot) {
    const std::string layout = dir_.Write("Dlg.ini", "[SCREEN]\nMain=back.bmp\nMask=mask.bmp\n");
    CBaseDialog dialog(nullptr, layout, dir_.Path());
    ASSERT_EQ(dialog.ApplySkin(), "");
    QPushButton control(&dialog);
    // The button covers x 80 to 109 and y 40 to 59, so the later press at (40, 40) falls on the
    // bare background.
    control.setGeometry(80, 40, 30, 20);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Read back after the window is exposed, because a window manager may place it elsewhere than
    // asked; the checks are relative to this point.
    const QPoint start = dialog.pos();

    QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&control, QPoint(25, 15));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(dialog.pos(), start);

    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(40, 40));
    // Built by hand to carry the left button as held and the global position. From the press at
    // (40, 40) to (60, 55) the drag is (20, 15), which is how far the window must move.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 55), dialog.mapToGlobal(QPointF(60, 55)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(60, 55));
    EXPECT_EQ(dialog.pos(), start + QPoint(20, 15));
}

TEST(CIniFile, EmptyResultIsNothingAndValuesAreCut) {
    test::TempFolder dir;
    const std::string file = dir.Write("a.ini", "[S]\nEmpty=\nLong=" + std::string(3000, 'x') + "\n");
    CIniFile reader(file);
    // A key that is present but empty gives no value even with a fallback; the fallback is for a
    // missing key.
    EXPECT_FALSE(reader.GetString("S", "Empty", "fallback").has_value());
    EXPECT_EQ(reader.GetString("S", "Missing", "fallback"), std::optional<std::string>("fallback"));
    EXPECT_EQ(reader.GetString("S", "Long", "").value_or("").size(), 2047u);
    EXPECT_TRUE(reader.WriteString("S", "New", "v"));
    // Section and key are matched without regard to case, and the same reader sees what it has
    // just written.
    EXPECT_EQ(reader.GetString("s", "new", ""), std::optional<std::string>("v"));
}

}  // namespace
}  // namespace tessel
