/*
 * Checks the notification icon in two layers. TrayIconState decides which icon a request leads to
 * and remembers the base icon to return to; CTrayIcon carries that to the tip, picture, menu and
 * commands. Changes may come from a helper thread, in which case the state changes at once and the
 * picture follows when the window thread handles its queue. The fixture never needs a real
 * notification area: it feeds notifications in directly and collects the commands they cause.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <thread>

#include "tests/support/qt_helpers.h"
#include "ui/framework/tray_icon.h"
#include "ui/framework/tray_icon_state.h"

namespace tessel {
namespace {

TEST(TrayIconState, TransferIconReturnsToTheLastBaseIcon) {
    struct Step {
        const char* name;
        int kind;
        int icon;
        std::optional<int> shows;
    };
    // The steps share one state, so their order matters. Kind 1 shows the transfer icon and leaves
    // the base alone; kind 0 shows the base, after replacing it if an icon is given. No value
    // means that nothing has to be redrawn.
    const Step steps[] = {
        {"keyboard arrives: new base icon", 0, kIconKeyboardPresent, kIconKeyboardPresent},
        {"transfer starts", 1, 0, kIconTransfer},
        {"transfer ends: back to the base", 0, 0, kIconKeyboardPresent},
        {"already shown: no change", 0, 0, std::nullopt},
        {"second transfer starts", 1, 0, kIconTransfer},
        {"presence changed during the transfer", 0, kIconNoKeyboard, kIconNoKeyboard},
        {"third transfer starts", 1, 0, kIconTransfer},
        {"transfer already shown: no change", 1, 0, std::nullopt},
        {"transfer ends: back to the new base", 0, 0, kIconNoKeyboard},
        {"same base again: no change", 0, kIconNoKeyboard, std::nullopt},
        {"unknown kind", 7, 0, std::nullopt},
    };
    TrayIconState state;
    EXPECT_EQ(state.Shown(), kIconNoKeyboard);
    for (const Step& step : steps) EXPECT_EQ(state.Request(step.kind, step.icon), step.shows) << step.name;
    EXPECT_EQ(state.Base(), kIconNoKeyboard);
}

TEST(CutTrayTip, LongTextKeepsItsFirst127Characters) {
    const QString text = QString(200, QLatin1Char('a'));
    EXPECT_EQ(CutTrayTip(text), QString(127, QLatin1Char('a')));
    EXPECT_EQ(CutTrayTip(QStringLiteral("Tessel")), QStringLiteral("Tessel"));
    // A character outside the basic plane is not split at the limit.
    const QString wide = QString(126, QLatin1Char('b')) + QString::fromUcs4(U"\U0001F3B9") + QStringLiteral("c");
    // The character takes two UTF-16 units, the 127th and 128th. A plain cut at 127 would leave
    // half of it behind, so the text ends after 126.
    EXPECT_EQ(CutTrayTip(wide), QString(126, QLatin1Char('b')));
}

class TrayIconTest : public testing::Test {
protected:
    void SetUp() override {
        icon_.SetMenuItems(
            {{32771, QStringLiteral("open")}, {32773, QStringLiteral("about")}, {32774, QStringLiteral("exit")}});
        icon_.SetCommandHandler([this](int command) { commands_.push_back(command); });
    }
    QWidget window_;
    CTrayIcon icon_;
    std::vector<int> commands_;
};

TEST_F(TrayIconTest, WithoutANotificationAreaTheProgramRunsOnWithoutAnIcon) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a notification area";
    // Create reports the failure but still stores the shortened tip, and later changes are
    // recorded as if an icon were there.
    EXPECT_FALSE(icon_.Create(&window_, QString(200, QLatin1Char('t')), kIconNoKeyboard, 140));
    EXPECT_FALSE(icon_.IsPresent());
    EXPECT_EQ(icon_.Tip().size(), 127);
    icon_.SetTip(QStringLiteral("changed"));
    icon_.SetIcon(kIconKeyboardPresent);
    EXPECT_EQ(icon_.IconResource(), kIconKeyboardPresent);
}

TEST_F(TrayIconTest, DoubleClickRunsTheFirstItemAndASingleClickOnlyNotesIt) {
    icon_.SetSingleClickCommand(1009);
    icon_.OnTrayNotification(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(icon_.PendingClick());
    EXPECT_TRUE(commands_.empty());
    // A double click arrives as a single click first. The second notification clears the noted
    // click, so only the first menu item's command runs and 1009 never does.
    icon_.OnTrayNotification(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(icon_.PendingClick());
    EXPECT_EQ(commands_, std::vector<int>{32771});
}

TEST_F(TrayIconTest, MenuIsRelabelledBeforeShowingAndItsItemsRunTheirCommands) {
    icon_.SetMenuCallback([](CTrayIcon& icon) { icon.SetMenuItemText(32774, QStringLiteral("Exit")); });
    // The callback runs in here, which is why the last item reads "Exit" afterwards although SetUp
    // named it "exit".
    icon_.PrepareMenu();
    EXPECT_EQ(icon_.DefaultCommand(), 32771);
    const QList<QAction*> actions = icon_.Menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Exit"));
    actions[1]->trigger();
    EXPECT_EQ(commands_, std::vector<int>{32773});
}

TEST_F(TrayIconTest, TrayStateFromAnotherThreadReachesTheIconOnTheWindowThread) {
    // Joining first means the request is complete, so ShownIcon can be checked without waiting;
    // only the picture is still on its way.
    std::thread([this] { icon_.SetTrayState(1, 0); }).join();
    EXPECT_EQ(icon_.ShownIcon(), kIconTransfer);
    // The icon picture changes when the window thread runs the queued call.
    EXPECT_TRUE(test::WaitUntil([&] { return icon_.IconResource() == kIconTransfer; }));
    // On the window thread the picture changes within the call, so no wait is needed. The base was
    // never replaced and is still the initial icon.
    icon_.SetTrayState(0, 0);
    EXPECT_EQ(icon_.IconResource(), kIconNoKeyboard);
}

// A helper thread's change still waits in the window thread's queue when the window thread makes a newer one:
// the icon ends on the newer state, not on the change that happened to be delivered last.
TEST_F(TrayIconTest, TheIconEndsOnTheLatestStateWhicheverChangeIsDeliveredLast) {
    icon_.SetTrayState(0, kIconKeyboardPresent);
    // The queued change stays undelivered, since nothing runs the event loop between here and
    // sendPostedEvents.
    std::thread([this] { icon_.SetTrayState(1, 0); }).join();
    icon_.SetTrayState(0, 0);
    // Delivers the older change after the newer one. A queued call that carried its own icon would
    // put the transfer icon back; it has to use the state current at delivery.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(icon_.ShownIcon(), kIconKeyboardPresent);
    EXPECT_EQ(icon_.IconResource(), kIconKeyboardPresent);
}

}  // namespace
}  // namespace tessel
