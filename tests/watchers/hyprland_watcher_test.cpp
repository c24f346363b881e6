#include "watchers/hyprland_watcher.h"

#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

TEST(HyprlandEvents, TheClassEndsAtTheFirstCommaAndOtherLinesAreNotWindows) {
    const auto window = ActiveWindowOfLine("activewindow>>kitty,vim a.txt, b.txt");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->appClass, "kitty");
    EXPECT_EQ(window->title, "vim a.txt, b.txt");
    const auto none = ActiveWindowOfLine("activewindow>>,");
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, WindowIdentity{});
    EXPECT_FALSE(ActiveWindowOfLine("activewindowv2>>55d2c4e0a1b0"));
    EXPECT_FALSE(ActiveWindowOfLine("activewindow>>no comma"));
    EXPECT_FALSE(ActiveWindowOfLine("workspace>>2"));
}

TEST(HyprlandEvents, LinesAreJoinedAcrossReadsAndAnOverlongLineIsDroppedWhole) {
    HyprlandLineReader reader;
    EXPECT_TRUE(reader.Feed("activewindow>>fire").empty());
    EXPECT_EQ(reader.Feed("fox,Home\nworkspace>>1\nact"), (std::vector<std::string>{"activewindow>>firefox,Home", "workspace>>1"}));
    // A line beyond the bound, in pieces, is skipped up to its newline; the line after it is read.
    EXPECT_TRUE(reader.Feed(std::string(kMaxHyprlandLine, 'x')).empty());
    EXPECT_TRUE(reader.Feed(std::string(100, 'y')).empty());
    EXPECT_EQ(reader.Feed("\nactivewindow>>a,b\n"), (std::vector<std::string>{"activewindow>>a,b"}));
    // A line of exactly the bound is kept.
    const std::string longest = "activewindow>>c," + std::string(kMaxHyprlandLine - 16, 't');
    EXPECT_EQ(reader.Feed(longest + "\n"), (std::vector<std::string>{longest}));
}

// A stand-in for Hyprland's event socket: listens at a path, and writes lines to the client it accepted.
class FakeHyprland {
public:
    explicit FakeHyprland(std::string path) : path_(std::move(path)) {}
    bool Listen() {
        server_ = std::make_unique<QLocalServer>();
        QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
            client_ = server_->nextPendingConnection();
            ++connections_;
        });
        return server_->listen(QString::fromStdString(path_));
    }
    // The compositor goes away: the connection closes and nobody listens.
    void Stop() {
        if (client_ != nullptr) client_->disconnectFromServer();
        client_ = nullptr;
        server_.reset();
        QLocalServer::removeServer(QString::fromStdString(path_));
    }
    bool WaitForClient(int connections) {
        return QTest::qWaitFor([&] { return connections_ >= connections && client_ != nullptr; }, 5000);
    }
    void Send(const QByteArray& bytes) {
        client_->write(bytes);
        client_->flush();
    }

private:
    std::string path_;
    std::unique_ptr<QLocalServer> server_;
    QLocalSocket* client_ = nullptr;
    int connections_ = 0;
};

class HyprlandWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        watcher_ = std::make_unique<HyprlandWatcher>(path_, "tessel");
        watcher_->SetListener([this](const WindowIdentity& window) { reported_.push_back(window); });
    }
    bool WaitForReports(std::size_t count) {
        return QTest::qWaitFor([&] { return reported_.size() >= count; }, 5000);
    }

    test::TempFolder folder_;
    std::string path_ = folder_.File(".socket2.sock");
    FakeHyprland hyprland_{path_};
    std::unique_ptr<HyprlandWatcher> watcher_;
    std::vector<WindowIdentity> reported_;
};

TEST_F(HyprlandWatcherTest, ReportsEachActiveWindowLineAndConnectsAgainWhenTheCompositorReturns) {
    // The compositor is not there yet: the watcher says so and tries again later, each pause longer.
    QTest::qWait(50);
    EXPECT_EQ(watcher_->Status().problem, WatcherProblem::Reconnecting);
    EXPECT_GT(watcher_->NextRetry(), HyprlandWatcher::kFirstRetry);
    ASSERT_TRUE(hyprland_.Listen());
    ASSERT_TRUE(hyprland_.WaitForClient(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_->Status().problem == WatcherProblem::None; }, 2000));
    EXPECT_EQ(watcher_->Status().name, "hyprland");

    hyprland_.Send("workspace>>2\nactivewindow>>steam,Steam, the store\nactivewindowv2>>5a1\nactivewin");
    hyprland_.Send("dow>>tessel,Tessel\nactivewindow>>,\n");
    ASSERT_TRUE(WaitForReports(3));
    EXPECT_EQ(reported_[0].appClass, "steam");
    EXPECT_EQ(reported_[0].title, "Steam, the store");
    EXPECT_TRUE(reported_[1].ownWindow);
    EXPECT_EQ(reported_[2], WindowIdentity{});
    ASSERT_EQ(watcher_->OpenWindows().size(), 1u);
    EXPECT_EQ(watcher_->OpenWindows()[0].appClass, "steam");

    // The compositor restarts: the watcher notices, connects again after the first pause, and reads on.
    hyprland_.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_->Status().problem == WatcherProblem::Reconnecting; }, 2000));
    ASSERT_TRUE(hyprland_.Listen());
    ASSERT_TRUE(hyprland_.WaitForClient(2));
    hyprland_.Send("activewindow>>firefox,News\n");
    ASSERT_TRUE(WaitForReports(4));
    EXPECT_EQ(reported_[3].appClass, "firefox");
    EXPECT_EQ(watcher_->NextRetry(), HyprlandWatcher::kFirstRetry);
}

TEST_F(HyprlandWatcherTest, PausesDoubleWhileNobodyListensUpToTheLimit) {
    // Each failed attempt doubles the pause; kept short here by counting attempts, not by waiting them out.
    // The first attempt, made at once, failed: the next waits the first pause, the one after twice that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_->NextRetry() == HyprlandWatcher::kFirstRetry * 2; }, 2000));
    const std::chrono::milliseconds last = watcher_->NextRetry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_->NextRetry() > last; }, 3000));
    EXPECT_EQ(watcher_->NextRetry(), HyprlandWatcher::kFirstRetry * 4);
    EXPECT_LE(watcher_->NextRetry(), HyprlandWatcher::kLongestRetry);
}

TEST(HyprlandSocketPath, ComesFromTheRuntimeFolderAndTheSignature) {
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    setenv("HYPRLAND_INSTANCE_SIGNATURE", "abc_123", 1);
    EXPECT_EQ(HyprlandWatcher::EventSocketPath(), "/run/user/1000/hypr/abc_123/.socket2.sock");
    setenv("HYPRLAND_INSTANCE_SIGNATURE", "../../etc", 1);
    EXPECT_EQ(HyprlandWatcher::EventSocketPath(), "");
    unsetenv("HYPRLAND_INSTANCE_SIGNATURE");
    EXPECT_EQ(HyprlandWatcher::EventSocketPath(), "");
}

}  // namespace
}  // namespace tessel
