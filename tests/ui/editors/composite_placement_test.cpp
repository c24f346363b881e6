// Where the key editor appears beside the clicked key, and where the on-screen keyboard is found.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/temp_folder.h"
#include "ui/editors/composite_placement.h"
#include "ui/editors/on_screen_keyboard.h"

namespace tessel {
namespace {

TEST(CompositePlacementTest, TriesRightBelowRightAboveLeftBelowLeftAboveThenRightBelow) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize dialog(560, 460);
    struct Case {
        const char* name;
        QRect key;
        QPoint expected;
    };
    const Case cases[] = {
        {"room right and below", QRect(100, 100, 40, 40), QPoint(140, 140)},
        {"room right, only above", QRect(100, 700, 40, 40), QPoint(140, 240)},
        {"room left and below", QRect(1300, 100, 40, 40), QPoint(740, 140)},
        {"room left, only above", QRect(1300, 700, 40, 40), QPoint(740, 240)},
        {"exactly fits right and below", QRect(1000, 500, 40, 40), QPoint(1040, 540)},
        {"fits nowhere", QRect(500, 480, 600, 40), QPoint(1100, 520)},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceBesideKey(c.key, dialog, screen), c.expected) << c.name;
}

TEST(CompositePlacementTest, MeasuresFromTheScreensOwnOrigin) {
    // A second screen to the right of the first: the key near its left edge has no room on its left.
    const QRect screen(1600, 0, 1600, 1000);
    EXPECT_EQ(PlaceBesideKey(QRect(1700, 100, 40, 40), QSize(560, 460), screen), QPoint(1740, 140));
    EXPECT_EQ(CentreOnScreen(QSize(560, 460), screen), QPoint(1600 + 520, 270));
}

TEST(OnScreenKeyboardTest, TheFirstInstalledProgramIsFoundOnlyInAbsoluteExecutableEntries) {
    test::TempFolder dir;
    const std::string plain = dir.Write("plain/onboard", "#!/bin/sh\n");  // not executable
    const std::string florence = dir.Write("bin/florence", "#!/bin/sh\n");
    const std::string onboard = dir.Write("bin2/onboard", "#!/bin/sh\n");
    for (const std::string& program : {florence, onboard})
        QFile::setPermissions(QString::fromStdString(program), QFile::ReadOwner | QFile::ExeOwner);
    const QString folder = QString::fromStdString(dir.Path().string());
    EXPECT_EQ(FindOnScreenKeyboard(folder + "/plain:" + folder + "/bin"), QString::fromStdString(florence));
    // onboard is preferred wherever it lies on the path.
    EXPECT_EQ(FindOnScreenKeyboard(folder + "/bin:" + folder + "/bin2"), QString::fromStdString(onboard));
    EXPECT_EQ(FindOnScreenKeyboard(folder + "/plain"), QString());
    EXPECT_EQ(FindOnScreenKeyboard("bin2:"), QString()) << "relative entries are not searched";
}

}  // namespace
}  // namespace tessel
