// The keyboard lock shared with other programs: the link holds it from its first take to its final release (a
// whole update sequence), and a link that cannot get it in time sends nothing and learns who keeps it.
#include "device/keyboard_lock.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "device/command_set.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

class KeyboardLockTest : public ::testing::Test {
protected:
    std::filesystem::path LockFile() const { return KeyboardLockPath(folder_.Path(), 0x0C45, 0x672E); }
    // Another program's view of the same lock (flock locks belong to open files, so this is a second holder
    // even in this process); it never waits.
    std::unique_ptr<KeyboardLock> Other(const std::string& name = "tessel") const {
        return std::make_unique<KeyboardLock>(LockFile(), name, 0ms);
    }
    std::size_t ReportsReceived(sim::SimKeyboard& keyboard) {
        std::lock_guard lock(keyboard.Lock());
        return keyboard.Received().size();
    }

    test::TempFolder folder_;
};

TEST_F(KeyboardLockTest, AnUpdateSequenceKeepsOtherProgramsOutUntilItsEnd) {
    auto sim = test::MakeSimLink();
    KeyboardLock mine(LockFile(), "tesselctl");
    sim.link->Turn().SetKeyboardLock(&mine);
    auto other = Other();

    ASSERT_EQ(BeginUpdate(*sim.link), kResultDone);
    EXPECT_FALSE(other->Acquire());
    EXPECT_EQ(other->Holder(), "tesselctl (pid " + std::to_string(getpid()) + ")");
    std::array<uint8_t, kSettingsSize> settings{};
    ASSERT_EQ(ReadSettings(*sim.link, settings), kResultDone);  // inside the sequence: still held afterwards
    EXPECT_FALSE(other->Acquire());
    ASSERT_EQ(EndUpdate(*sim.link), kResultDone);
    ASSERT_TRUE(other->Acquire());  // free once the sequence ended
    other->Release();

    ASSERT_EQ(ReadSettings(*sim.link, settings), kResultDone);  // a single exchange gives it back on return
    EXPECT_TRUE(other->Acquire());
}

TEST_F(KeyboardLockTest, ALinkThatCannotGetTheLockInTimeSendsNothing) {
    auto sim = test::MakeSimLink();
    auto other = Other("tessel");
    ASSERT_TRUE(other->Acquire());
    KeyboardLock mine(LockFile(), "tesselctl", 50ms);
    sim.link->Turn().SetKeyboardLock(&mine);
    const std::size_t before = ReportsReceived(sim.keyboard);

    EXPECT_EQ(BeginUpdate(*sim.link), kResultKeyboardInUse);
    std::array<uint8_t, kSettingsSize> settings{};
    EXPECT_EQ(ReadSettings(*sim.link, settings), kResultKeyboardInUse);
    EXPECT_EQ(mine.Holder(), "tessel (pid " + std::to_string(getpid()) + ")");
    EXPECT_EQ(ReportsReceived(sim.keyboard), before);
    EXPECT_FALSE(sim.link->Turn().HeldByThisThread());  // the refused take gave the turn back

    other->Release();
    EXPECT_EQ(ReadSettings(*sim.link, settings), kResultDone);
    EXPECT_EQ(mine.Holder(), "");
}

// A holder that does not write its name (another program) is not named after the Tessel program that held the
// lock before it.
TEST_F(KeyboardLockTest, TheNameGoesWithTheLockSoAnUnnamedHolderIsNotMistakenForTheLastOne) {
    auto named = Other("tesselctl");
    ASSERT_TRUE(named->Acquire());
    named->Release();
    const int unnamed = open(LockFile().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(unnamed, 0);
    ASSERT_EQ(flock(unnamed, LOCK_EX), 0);  // holds the lock and writes nothing

    KeyboardLock mine(LockFile(), "tessel", 0ms);
    EXPECT_FALSE(mine.Acquire());
    EXPECT_EQ(mine.Holder(), "") << "the earlier holder's name was cleared when it let go";
    close(unnamed);
    ASSERT_TRUE(mine.Acquire());
}

}  // namespace
}  // namespace tessel
