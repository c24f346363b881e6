// The link's turn: an update sequence keeps every other thread's reports out until its EndUpdate, and threads
// waiting for the link are served in the order they came.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device/command_set.h"
#include "tests/support/sim_link.h"

namespace tessel {
namespace {

std::vector<uint8_t> CommandsReceived(sim::SimKeyboard& keyboard) {
    std::lock_guard lock(keyboard.Lock());
    std::vector<uint8_t> commands;
    for (const Report& r : keyboard.Received()) commands.push_back(r[kReportCommandOffset]);
    return commands;
}

std::vector<uint16_t> AddressesReceived(sim::SimKeyboard& keyboard) {
    std::lock_guard lock(keyboard.Lock());
    std::vector<uint16_t> addresses;
    for (const Report& r : keyboard.Received()) addresses.push_back(ReportAddress(r));
    return addresses;
}

void WaitUntilWaiting(DeviceLink& link, int threads) {
    while (link.Turn().Waiting() < threads) std::this_thread::yield();
}

constexpr auto kBegin = static_cast<uint8_t>(CommandCode::BeginUpdate);
constexpr auto kEnd = static_cast<uint8_t>(CommandCode::EndUpdate);
constexpr auto kWriteLighting = static_cast<uint8_t>(CommandCode::WriteLighting);
constexpr auto kReadSettings = static_cast<uint8_t>(CommandCode::ReadSettings);

// Another thread's sequence and its single exchange both wait for the open sequence to end, while the opener's
// own writes (and a sequence nested in it) go through at once.
TEST(UpdateSequence, OtherThreadsWaitUntilTheSequenceEnds) {
    auto sim = test::MakeSimLink();
    DeviceLink& link = *sim.link;
    const uint8_t value = 3;
    ASSERT_EQ(BeginUpdate(link), kResultDone);

    std::thread reader([&] {
        std::array<uint8_t, kSettingsSize> settings{};
        ReadSettings(link, settings);
    });
    WaitUntilWaiting(link, 1);
    std::thread other([&] {
        BeginUpdate(link);
        WriteLighting(link, std::span<const uint8_t>(&value, 1), 1);
        EndUpdate(link);
    });
    WaitUntilWaiting(link, 2);

    EXPECT_EQ(WriteLighting(link, std::span<const uint8_t>(&value, 1), 1), kResultDone);
    EXPECT_EQ(BeginUpdate(link), kResultDone);  // nested in the open sequence
    EXPECT_EQ(WriteLighting(link, std::span<const uint8_t>(&value, 1), 2), kResultDone);
    EXPECT_EQ(EndUpdate(link), kResultDone);
    EXPECT_TRUE(link.Turn().HeldByThisThread());  // the outer sequence is still open
    EXPECT_EQ(CommandsReceived(sim.keyboard),
              (std::vector<uint8_t>{kBegin, kWriteLighting, kBegin, kWriteLighting, kEnd}));
    EXPECT_EQ(EndUpdate(link), kResultDone);
    reader.join();
    other.join();

    EXPECT_FALSE(link.Turn().HeldByThisThread());
    EXPECT_EQ(CommandsReceived(sim.keyboard),
              (std::vector<uint8_t>{kBegin, kWriteLighting, kBegin, kWriteLighting, kEnd, kEnd, kReadSettings, kBegin,
                                    kWriteLighting, kEnd}));
}

// However a sequence's BeginUpdate or EndUpdate fails, the link is free again afterwards: another thread's
// exchange goes through without waiting for this one.
TEST(UpdateSequence, AFailedBeginOrEndLeavesTheLinkFree) {
    struct Case {
        const char* name;
        bool beginFails;
        sim::SimFaults faults;
    };
    sim::SimFaults refused;
    refused.refuseWrites = true;
    sim::SimFaults silent;
    silent.dropReplies = kExchangeTries;
    sim::SimFaults failStatus;
    failStatus.failStatusCount = kExchangeTries;
    const Case cases[] = {
        {"begin refused", true, refused},     {"begin unanswered", true, silent},
        {"begin failed on the keyboard", true, failStatus}, {"end refused", false, refused},
        {"end unanswered", false, silent},    {"end failed on the keyboard", false, failStatus},
    };
    for (const Case& c : cases) {
        auto sim = test::MakeSimLink();
        DeviceLink& link = *sim.link;
        auto inject = [&] {
            std::lock_guard lock(sim.keyboard.Lock());
            sim.keyboard.Faults() = c.faults;
            sim.keyboard.Faults().latency = std::chrono::microseconds(0);
        };
        if (c.beginFails) {
            inject();
            EXPECT_NE(BeginUpdate(link), kResultDone) << c.name;
        } else {
            ASSERT_EQ(BeginUpdate(link), kResultDone) << c.name;
            inject();
            EXPECT_NE(EndUpdate(link), kResultDone) << c.name;
        }
        EXPECT_FALSE(link.Turn().HeldByThisThread()) << c.name;
        {
            std::lock_guard lock(sim.keyboard.Lock());
            sim.keyboard.Faults() = sim::SimFaults{};
            sim.keyboard.Faults().latency = std::chrono::microseconds(0);
        }
        int result = 0;
        std::thread([&] {
            std::array<uint8_t, kSettingsSize> settings{};
            result = ReadSettings(link, settings);
        }).join();
        EXPECT_EQ(result, kResultDone) << c.name;
    }
}

// Threads that wait for the link are served in the order they asked, and the thread that just had it queues
// behind them instead of taking it again at once.
TEST(LinkTurn, WaitingThreadsAreServedInTheOrderTheyCame) {
    auto sim = test::MakeSimLink();
    DeviceLink& link = *sim.link;
    constexpr int kThreads = 5;
    auto readAt = [&](uint16_t address) {
        std::array<uint8_t, kLightingReadSize> bytes{};
        ReadLighting(link, bytes, 1, address);
    };
    std::vector<std::thread> threads;
    {
        std::lock_guard turn(link.Turn());
        for (int i = 1; i <= kThreads; ++i) {
            threads.emplace_back(readAt, static_cast<uint16_t>(i));
            WaitUntilWaiting(link, i);
        }
    }
    readAt(0);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(AddressesReceived(sim.keyboard), (std::vector<uint16_t>{1, 2, 3, 4, 5, 0}));
}

}  // namespace
}  // namespace tessel
