// The wlroots watcher against a headless sway: two Wayland clients with their own app ids, the focus moved with
// swaymsg, and the watcher reporting each activated window.
#include "watchers/wlr_toplevel_watcher.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <vector>

#include "tests/watchers/headless_sway.h"

namespace tessel {
namespace {

const QString kFlower = QStringLiteral("org.freedesktop.weston.flower");
const QString kSmoke = QStringLiteral("org.freedesktop.weston.smoke");

class WlrToplevelWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A missing tool or a compositor that does not start skips the test, since that says
        // nothing about the watcher; windows that never appear after a good launch fail it
        // instead.
        if (!sway_.Start(&why)) GTEST_SKIP() << why;
        if (!sway_.Launch(QStringLiteral("weston-flower")) || !sway_.Launch(QStringLiteral("weston-smoke"))) {
            GTEST_SKIP() << "weston-flower and weston-smoke are needed (Debian package weston)";
        }
        // Both windows must be up before the test body runs, because it compares the open windows
        // with exactly these two right after connecting.
        ASSERT_TRUE(sway_.WaitForWindow(kFlower) && sway_.WaitForWindow(kSmoke));
    }
    // Callers follow this with LastReportIs, as the watcher's report of the new focus arrives
    // later, through the event loop.
    bool Focus(const QString& appId) {
        return sway_.Message({QStringLiteral("[app_id=\"%1\"] focus").arg(appId)});
    }
    // Runs the event loop for up to five seconds until the newest report names appId. Older
    // reports are not looked at, and the empty check must come first because back() needs an
    // element.
    bool LastReportIs(const QString& appId) {
        return QTest::qWaitFor([&] { return !reported_.empty() && reported_.back().appClass == appId.toStdString(); },
                               5000);
    }

    test::HeadlessSway sway_;
    std::vector<WindowIdentity> reported_;
};

TEST_F(WlrToplevelWatcherTest, FollowsTheActivatedToplevelAsSwayMovesTheFocus) {
    EXPECT_TRUE(WlrToplevelWatcher::CompositorOffersProtocol(sway_.WaylandSocket()));
    WatcherProblem problem = WatcherProblem::NoDisplay;
    auto watcher = WlrToplevelWatcher::Connect(sway_.WaylandSocket(), "tessel", &problem);
    ASSERT_TRUE(watcher) << static_cast<int>(problem);
    EXPECT_EQ(watcher->Status().name, "wlroots");
    EXPECT_TRUE(watcher->Status().Working());

    std::vector<std::string> open;
    for (const WindowIdentity& window : watcher->OpenWindows()) open.push_back(window.appClass);
    // Sorted so that the comparison does not depend on the order in which the watcher lists the
    // windows; the flower id sorts before the smoke id.
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::string>{kFlower.toStdString(), kSmoke.toStdString()}));

    // The listener writes into the fixture, which outlives the watcher: the watcher is local to
    // the test body.
    watcher->SetListener([this](const WindowIdentity& window) { reported_.push_back(window); });
    // The window at the front when the watcher starts (whichever of the two sway mapped last).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported_.empty(); }, 5000));
    const QString first = QString::fromStdString(reported_.back().appClass);
    ASSERT_TRUE(first == kFlower || first == kSmoke) << first.toStdString();
    // The window without the focus is taken first, so that both Focus calls below are real
    // changes.
    const QString other = first == kFlower ? kSmoke : kFlower;
    ASSERT_TRUE(Focus(other));
    ASSERT_TRUE(LastReportIs(other));
    EXPECT_EQ(reported_.back().title, other == kFlower ? "Flower" : "smoke");
    ASSERT_TRUE(Focus(first));
    ASSERT_TRUE(LastReportIs(first));
    // Each focus change is reported once: no report of "no window" between two windows.
    for (const WindowIdentity& window : reported_) EXPECT_FALSE(window.appClass.empty());
    // The window at the start, the other one, then the first again.
    EXPECT_EQ(reported_.size(), 3u);
}

TEST(WlrToplevelWatcherWithoutCompositor, SaysItCannotConnect) {
    // Starts as None, so the value checked below can only come from Connect.
    WatcherProblem problem = WatcherProblem::None;
    EXPECT_FALSE(WlrToplevelWatcher::Connect("/nonexistent/wayland-0", "tessel", &problem));
    EXPECT_EQ(problem, WatcherProblem::CannotConnect);
    EXPECT_FALSE(WlrToplevelWatcher::CompositorOffersProtocol("/nonexistent/wayland-0"));
}

}  // namespace
}  // namespace tessel
