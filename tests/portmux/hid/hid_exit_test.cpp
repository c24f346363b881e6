// The program never calls End: the process must exit while the library's reads run, even with a callback that
// never returns, and without a callback starting into a program that is being torn down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "abi/check_value.h"
#include "device/device_constants.h"
#include "portmux/hid/hid_requests.h"
#include "tests/portmux/hid/hidapi_double.h"

namespace tessel {
namespace {

namespace dbl = test::hidapi_double;
using namespace std::chrono_literals;

std::atomic<bool> callbackEntered{false};

// Stands for a callback that waits for a window thread that has already gone.
int CallbackThatNeverReturns(const PortmuxNotification* n) {
    if (n->kind == 1) {
        callbackEntered = true;
        for (;;) std::this_thread::sleep_for(1h);
    }
    return 1;
}

int CountingCallback(const PortmuxNotification*) { return 1; }

void StartRead(const Selector& s, PortmuxCallback cb, uint32_t tag) {
    uint32_t id = 0;
    const uint32_t check = ComputeCheckValue(s, CallbackWord(reinterpret_cast<const void*>(cb)), tag, {});
    ASSERT_EQ(hid::RequestAsyncRead(s.data(), cb, tag, check, &id), 1);
}

void RunUntilExit() {
    alarm(10);  // a hanging exit ends by SIGALRM instead of with code 0
    dbl::Reset();
    ASSERT_EQ(hid::Init(0), 1);
    StartRead(ConsumerSelector(), &CallbackThatNeverReturns, kTagConsumer);
    StartRead(CommandSelector(), &CountingCallback, kTagCommand);
    dbl::SendConsumerCode(0x02FF);
    for (int i = 0; i < 500 && !callbackEntered; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(callbackEntered);
    dbl::SetPlugged(0, false);  // presence news keeps arriving while the process goes down
    std::exit(0);
}

TEST(HidLibraryExit, TheProcessExitsWhileReadsRunAndACallbackNeverReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunUntilExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tessel
