/*
 * Checks that one instance holds the lock of a runtime folder while later ones pass their request
 * to it through a local socket there. The first instance calls TryAcquire and then Listen with a
 * handler; a second one is refused the lock and calls HandOver, which needs the first to be
 * serving events at that moment. Clients therefore run in another thread or process while the main
 * thread waits in WaitUntil. The last test covers how the folder itself is chosen from
 * XDG_RUNTIME_DIR.
 */
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "tests/support/qt_helpers.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

// A private runtime folder for one test.
class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.File("run");
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }

    // Hands a request over from another thread while this thread serves the first instance's events.
    bool HandOverFromAnotherInstance(InstanceRequest request, std::string* error) {
        // ok is written before done and read only after the join, so a plain bool is enough. The
        // second instance lives in the thread because HandOver may block for up to 3000 ms, and
        // the first could not answer if its own thread were the one blocked.
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread client([&] {
            SingleInstance second(folder_);
            ok = !second.TryAcquire(error) && second.HandOver(request, 3000ms, error);
            done = true;
        });
        test::WaitUntil([&] { return done.load(); }, 8000);
        client.join();
        return ok;
    }

    test::TempFolder dir_;
    std::string folder_;
};

TEST_F(SingleInstanceTest, SecondInstanceHandsOverOpenAndKill) {
    SingleInstance first(folder_);
    std::string error;
    ASSERT_TRUE(first.TryAcquire(&error)) << error;
    std::vector<InstanceRequest> received;
    ASSERT_TRUE(first.Listen([&](InstanceRequest r) { received.push_back(r); }, &error)) << error;

    EXPECT_TRUE(HandOverFromAnotherInstance(InstanceRequest::Open, &error)) << error;
    EXPECT_TRUE(HandOverFromAnotherInstance(InstanceRequest::Kill, &error)) << error;
    EXPECT_EQ(received, (std::vector<InstanceRequest>{InstanceRequest::Open, InstanceRequest::Kill}));
}

// Both instances live in one process, so the lock must conflict between objects and not just
// between processes. first stays in scope to the end, which shows that Close itself, not the
// destructor, frees the lock and removes the socket.
TEST_F(SingleInstanceTest, ClosingReleasesTheLockAndRemovesTheSocket) {
    SingleInstance first(folder_);
    std::string error;
    ASSERT_TRUE(first.TryAcquire(&error));
    ASSERT_TRUE(first.Listen([](InstanceRequest) {}, &error));
    SingleInstance second(folder_);
    EXPECT_FALSE(second.TryAcquire(&error));
    first.Close();
    EXPECT_FALSE(std::filesystem::exists(first.SocketPath()));
    EXPECT_TRUE(second.TryAcquire(&error));
}

TEST_F(SingleInstanceTest, SocketLeftByAVanishedProcessDoesNotBlockStartUp) {
    // A bound socket file with nobody listening, as a killed instance leaves it.
    const std::string path = folder_ + "/" + kInstanceName;
    // bind creates the file and close leaves it in place, since a Unix socket's name stays until
    // it is unlinked. Another bind to the same path would fail with EADDRINUSE, so Listen has to
    // get past the leftover.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));

    SingleInstance first(folder_);
    std::string error;
    ASSERT_TRUE(first.TryAcquire(&error)) << error;
    int opened = 0;
    ASSERT_TRUE(first.Listen([&](InstanceRequest) { ++opened; }, &error)) << error;
    EXPECT_TRUE(HandOverFromAnotherInstance(InstanceRequest::Open, &error)) << error;
    EXPECT_EQ(opened, 1);
}

TEST_F(SingleInstanceTest, GarbledRequestIsDroppedAndSilentFirstInstanceIsReported) {
    SingleInstance first(folder_);
    std::string error;
    ASSERT_TRUE(first.TryAcquire(&error));
    int handled = 0;
    ASSERT_TRUE(first.Listen([&](InstanceRequest) { ++handled; }, &error));
    std::atomic<bool> done{false};
    // Starts non-empty so that a client that never connected cannot pass for one that connected
    // and got no answer.
    QByteArray answer = "unset";
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(first.SocketPath()));
        if (socket.waitForConnected(2000)) {
            socket.write("HACK");
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(1000);
            answer = socket.readAll();
        }
        done = true;
    });
    test::WaitUntil([&] { return done.load(); });
    client.join();
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(answer.isEmpty());

    // A lock held by a process that does not listen: the second instance gives up with a message.
    first.Close();
    // holder has the lock but does not call Listen, so the hand-over has nobody to reach and must
    // return false with a message.
    SingleInstance holder(folder_);
    ASSERT_TRUE(holder.TryAcquire(&error));
    SingleInstance second(folder_);
    EXPECT_FALSE(second.TryAcquire(&error));
    EXPECT_FALSE(second.HandOver(InstanceRequest::Open, 300ms, &error));
    EXPECT_NE(error.find("does not answer"), std::string::npos);
}

TEST_F(SingleInstanceTest, AnotherAccountCanNeitherConnectNorTakeTheLock) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
    SingleInstance first(folder_);
    std::string error;
    ASSERT_TRUE(first.TryAcquire(&error));
    ASSERT_TRUE(
        first.Listen([](InstanceRequest) { ADD_FAILURE() << "a request from another account arrived"; }, &error));
    const std::string socketPath = first.SocketPath();
    // The child leaves through _exit so that it does not run the parent's exit handlers or the
    // remaining tests. Its exit code is the result: 0 for refused, 1 for connected, 2 for failing
    // to change account.
    const pid_t child = fork();
    if (child == 0) {
        // As "nobody": connecting to the socket must fail.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected) {
            const ssize_t n = write(fd, "KILL", 4);
            (void)n;
        }
        _exit(connected ? 1 : 0);
    }
    int status = 0;
    test::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    test::WaitUntil([] { return false; }, 100);  // let a request that got through arrive
}

TEST(PrivateRuntimeFolder, RuntimeFolderOpenToOthersIsNotUsed) {
    test::TempFolder dir;
    const std::string open = dir.File("open");
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // The umask can reduce the mode given to mkdir, so chmod makes sure the folder really is open
    // to others.
    chmod(open.c_str(), 0755);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
    std::string error;
    // The fallback goes into the test's own folder, never the machine's /tmp.
    const std::string folder = PrivateRuntimeFolder(&error, dir.Path().string());
    EXPECT_NE(folder, open);
    EXPECT_EQ(folder, dir.File("tessel-" + std::to_string(geteuid())));
    ASSERT_FALSE(folder.empty()) << error;
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());

    const std::string closed = dir.File("closed");
    ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(closed));
    EXPECT_EQ(PrivateRuntimeFolder(&error, dir.Path().string()), closed);
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull tells which state to restore.
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace tessel
