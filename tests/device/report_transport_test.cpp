/*
 * Checks single exchanges against a simulated keyboard that is told beforehand how to misbehave. A
 * test sets faults, sends a settings request through ExchangeCommand, then compares the result
 * code, the reply buffer and the number of reports the keyboard received, which shows how many
 * tries were made. Further tests let two threads share one link, and follow the tries through an
 * observer.
 */
#include "device/report_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

#include "device/command_set.h"
#include "tests/support/sim_link.h"

namespace tessel {
namespace {

using test::MakeSimLink;

// Builds a valid request that changes nothing on the keyboard. The checksum is stamped last, since
// it has to cover the framed bytes.
Report SettingsRequest() {
    Report r{};
    FrameRequest(r, static_cast<uint8_t>(CommandCode::ReadSettings), kSettingsSize, 0);
    StampChecksum(r);
    return r;
}

// Faults belong to the keyboard's state, so they are changed under its lock, the same one
// ReportsReceived takes to read the log.
void SetFaults(sim::SimKeyboard& keyboard, const std::function<void(sim::SimFaults&)>& change) {
    std::lock_guard lock(keyboard.Lock());
    change(keyboard.Faults());
}

// Resends count too, so after one exchange on a fresh keyboard this is the number of tries that
// reached it.
std::size_t ReportsReceived(sim::SimKeyboard& keyboard) {
    std::lock_guard lock(keyboard.Lock());
    return keyboard.Received().size();
}

TEST(ExchangeCommand, NoKeyboardReturnsZeroAndWritesNothing) {
    auto sim = MakeSimLink();
    sim.portmux.SetPlugged(false);
    Report reply{};
    // Starts at 99 so that the zero expected below proves the length is written on failure as
    // well.
    std::size_t length = 99;
    EXPECT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), &length), kResultNoKeyboard);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(ReportsReceived(sim.keyboard), 0u);
}

TEST(ExchangeCommand, MatchingReplyIsCopiedWithItsLength) {
    auto sim = MakeSimLink();
    Report reply{};
    std::size_t length = 0;
    ASSERT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), &length), kResultDone);
    EXPECT_EQ(length, kReportSize);
    EXPECT_EQ(reply[kReportCommandOffset], static_cast<uint8_t>(CommandCode::ReadSettings));
    // Offsets within the settings count from the start of the report's data, so the data offset is
    // added to reach the byte in the whole report.
    EXPECT_EQ(reply[kReportDataOffset + kSettingsMacroCapacity], sim::kDefaultMacroCapacityUnits);
}

// How many reports one exchange writes, and what it returns, for each way the keyboard misbehaves.
TEST(ExchangeCommand, RetriesAtMostThreeTimes) {
    struct Case {
        const char* name;
        sim::SimFaults faults;
        int result;
        std::size_t reports;
    };
    // Latency is set to zero, so only the missing replies make a case wait.
    auto faults = [](int drop, int echo, int failCount, uint8_t status) {
        sim::SimFaults f;
        f.latency = std::chrono::microseconds(0);
        f.dropReplies = drop;
        f.wrongEcho = echo;
        f.failStatusCount = failCount;
        f.failStatus = status;
        return f;
    };
    // The fault counters may exceed the tries: with five dropped replies the exchange still stops
    // after three reports and returns kResultNoReply. With two wrong echoes, reports one and two
    // are spoilt and the third is answered well, hence kResultDone and 3. A failure status differs
    // from silence: after three of them the exchange returns kResultDone, and the caller has to
    // look at the status byte.
    const Case cases[] = {
        {"one missed reply is resent", faults(1, 0, 0, 0), kResultDone, 2},
        {"a wrong echo is resent", faults(0, 1, 0, 0), kResultDone, 2},
        {"two wrong echoes then a good reply", faults(0, 2, 0, 0), kResultDone, 3},
        {"silence gives up after three", faults(5, 0, 0, 0), kResultNoReply, 3},
        {"wrong echoes give up after three", faults(0, 5, 0, 0), kResultNoReply, 3},
        {"0xFE once is retried", faults(0, 0, 1, 0xFE), kResultDone, 2},
        {"0xFE three times returns the reply", faults(0, 0, 3, 0xFE), kResultDone, 3},
        {"0xFF three times returns the reply", faults(0, 0, 5, 0xFF), kResultDone, 3},
    };
    for (const Case& c : cases) {
        // A fresh link for each case keeps leftover faults and received reports out of the next
        // count.
        auto sim = MakeSimLink();
        SetFaults(sim.keyboard, [&](sim::SimFaults& f) { f = c.faults; });
        Report reply{};
        std::size_t length = 0;
        EXPECT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), &length), c.result)
            << c.name;
        EXPECT_EQ(ReportsReceived(sim.keyboard), c.reports) << c.name;
    }
}

TEST(ExchangeCommand, FailureStatusThreeTimesLeavesThatReplyInTheBuffer) {
    auto sim = MakeSimLink();
    SetFaults(sim.keyboard, [](sim::SimFaults& f) {
        f.failStatusCount = 3;
        f.failStatus = 0xFE;
    });
    Report reply{};
    std::size_t length = 0;
    ASSERT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), &length), kResultDone);
    EXPECT_EQ(length, kReportSize);
    // The result code alone does not tell this from a success; the status byte in the copied reply
    // does.
    EXPECT_EQ(reply[kReportStatusOffset], 0xFE);
}

TEST(ExchangeCommand, RefusedReportIsNotRetried) {
    auto sim = MakeSimLink();
    SetFaults(sim.keyboard, [](sim::SimFaults& f) { f.refuseWrites = true; });
    Report reply{};
    // The length pointer may be null when the caller does not need the length.
    EXPECT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), nullptr), kResultRefused);
    // A refused write must end the waiting too, or a later unrelated reply could be taken for the
    // answer.
    EXPECT_FALSE(sim.link->ReplyAwaited());
}

TEST(ExchangeCommand, LongReplyIsCutToTheCapacity) {
    auto sim = MakeSimLink();
    std::array<uint8_t, 12> reply;
    // The fill marks bytes that were not written: the exchange is told of 10 bytes while the array
    // has 12, so the last two must still be 0xEE.
    reply.fill(0xEE);
    std::size_t length = 0;
    ASSERT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), 10, &length), kResultDone);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(reply[10], 0xEE);  // nothing written past the capacity
    EXPECT_EQ(reply[11], 0xEE);
}

TEST(DeliverReply, ReplyNobodyWaitsForIsDropped) {
    auto sim = MakeSimLink();
    Report stray = SettingsRequest();
    DeliverReply(*sim.link, kReportSize, stray.data());  // no exchange waits: dropped
    // Had the stray reply been kept, this exchange would take it as its answer.
    SetFaults(sim.keyboard, [](sim::SimFaults& f) { f.dropReplies = 3; });
    // With all three replies dropped, the stray one would be the only possible answer, so
    // kResultNoReply proves it was not kept.
    Report reply{};
    EXPECT_EQ(ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), nullptr), kResultNoReply);
}

TEST(ExchangeCommand, SecondSenderWaitsForTheSlot) {
    auto sim = MakeSimLink();
    // The first exchange misses two replies, so it holds the slot across three reports.
    SetFaults(sim.keyboard, [](sim::SimFaults& f) { f.dropReplies = 2; });
    Report first = SettingsRequest();
    Report second{};
    // A different command from the first request, so the received reports show by their command
    // byte which sender wrote them.
    FrameRequest(second, static_cast<uint8_t>(CommandCode::BeginUpdate), 0, 0);
    StampChecksum(second);

    int firstResult = 0;
    std::thread a([&] {
        Report reply{};
        firstResult = ExchangeCommand(*sim.link, first, reply.data(), reply.size(), nullptr);
    });
    while (ReportsReceived(sim.keyboard) == 0) std::this_thread::yield();
    // Reached once the keyboard has the first report. That exchange still has two tries to go, so
    // the second sender meets an occupied slot.
    Report reply{};
    const int secondResult = ExchangeCommand(*sim.link, second, reply.data(), reply.size(), nullptr);
    a.join();

    EXPECT_EQ(firstResult, kResultDone);
    EXPECT_EQ(secondResult, kResultDone);
    std::lock_guard lock(sim.keyboard.Lock());
    const auto& received = sim.keyboard.Received();
    // Three tries of the first exchange plus one report of the second. The order checked below,
    // the first command three times and then the second, shows that the second did not slip in
    // between tries.
    ASSERT_EQ(received.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(received[i][kReportCommandOffset], first[kReportCommandOffset]);
    EXPECT_EQ(received[3][kReportCommandOffset], second[kReportCommandOffset]);
}

TEST(ExchangeCommand, TwoThreadsNeverReceiveEachOthersReplies) {
    auto sim = MakeSimLink();
    {
        std::lock_guard lock(sim.keyboard.Lock());
        // Fills the key block with index 1, which begins one stride into the area, with a value
        // that a mixed-up settings reply would not match throughout.
        for (std::size_t i = 0; i < kKeyBlockSize; ++i) sim.keyboard.Memory().keyBlocks[kKeyBlockStride + i] = 0xA5;
    }
    std::array<uint8_t, kSettingsSize> expectedSettings;
    {
        std::lock_guard lock(sim.keyboard.Lock());
        expectedSettings = sim.keyboard.Memory().settings;
    }
    constexpr int kRounds = 40;
    // Plain integers are enough: each counter is changed by one thread, and the reader's is looked
    // at only after the join.
    int settingsMismatches = 0;
    int blockMismatches = 0;
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::array<uint8_t, kSettingsSize> settings{};
            if (ReadSettings(*sim.link, settings) != kResultDone || settings != expectedSettings) ++settingsMismatches;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        std::array<uint8_t, kKeyBlockSize> block{};
        if (ReadKeyBlock(*sim.link, block, 1) != kResultDone ||
            std::any_of(block.begin(), block.end(), [](uint8_t b) { return b != 0xA5; })) {
            ++blockMismatches;
        }
    }
    reader.join();
    EXPECT_EQ(settingsMismatches, 0);
    EXPECT_EQ(blockMismatches, 0);
}

TEST(PostCommand, SendsOnceWithoutWaiting) {
    auto sim = MakeSimLink();
    Report r = SettingsRequest();
    // The 1 only says that the report was sent. No reply is awaited, so there is also no resend:
    // the keyboard receives exactly one report.
    EXPECT_EQ(PostCommand(*sim.link, r), 1);
    EXPECT_FALSE(sim.link->ReplyAwaited());
    EXPECT_EQ(ReportsReceived(sim.keyboard), 1u);
}

// Writes each report and reply it is shown as one short line: "sent 03 1", "taken 03 status 00", "missed 03".
class RecordingObserver : public ReportObserver {
public:
    // The result at the end of the line is 1 for a report that went out and 0 for a refused one.
    void ReportSent(std::span<const uint8_t, kReportSize> report, int result) override {
        events.push_back("sent " + Hex(report[kReportCommandOffset]) + " " + std::to_string(result));
    }
    // Called for replies the exchange then rejects as well, so the echoed command and status are
    // written next to the command that was asked.
    void ReplyTaken(uint8_t command, std::span<const uint8_t> reply) override {
        events.push_back("taken " + Hex(command) + " echo " + Hex(reply[kReportCommandOffset]) + " status " +
                         Hex(reply[kReportStatusOffset]));
    }
    void ReplyMissed(uint8_t command, std::chrono::milliseconds) override {
        events.push_back("missed " + Hex(command));
    }

    std::vector<std::string> events;

private:
    static std::string Hex(uint8_t b) {
        // Two hexadecimal digits and the terminating zero.
        char text[3];
        std::snprintf(text, sizeof text, "%02X", b);
        return text;
    }
};

TEST(ReportObserver, SeesEveryReportSentAndEveryReplyTakenOrMissed) {
    struct Case {
        const char* name;
        std::function<void(sim::SimFaults&)> faults;
        std::vector<std::string> events;
    };
    // Each resend shows as another "sent" line. With one wrong echo, the first reply carries 83
    // instead of 03, is reported as taken all the same, and a second report follows. A refused
    // report ends the list at once, with nothing taken or missed.
    const Case cases[] = {
        {"answered", [](sim::SimFaults&) {}, {"sent 03 1", "taken 03 echo 03 status 00"}},
        {"one missed reply",
         [](sim::SimFaults& f) { f.dropReplies = 1; },
         {"sent 03 1", "missed 03", "sent 03 1", "taken 03 echo 03 status 00"}},
        {"a wrong echo",
         [](sim::SimFaults& f) { f.wrongEcho = 1; },
         {"sent 03 1", "taken 03 echo 83 status 00", "sent 03 1", "taken 03 echo 03 status 00"}},
        {"failure status",
         [](sim::SimFaults& f) { f.failStatusCount = 1; },
         {"sent 03 1", "taken 03 echo 03 status FE", "sent 03 1", "taken 03 echo 03 status 00"}},
        {"refused", [](sim::SimFaults& f) { f.refuseWrites = true; }, {"sent 03 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sim = MakeSimLink();
        SetFaults(sim.keyboard, c.faults);
        RecordingObserver observer;
        sim.link->SetObserver(&observer);
        Report reply{};
        ExchangeCommand(*sim.link, SettingsRequest(), reply.data(), reply.size(), nullptr);
        EXPECT_EQ(observer.events, c.events);
        // The link outlives the observer, which was declared later and is destroyed first, so the
        // pointer is taken back here.
        sim.link->SetObserver(nullptr);
    }
}

}  // namespace
}  // namespace tessel
