// The request library on hidapi, against the hidapi test double and its simulated keyboards.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "abi/check_value.h"
#include "device/command_report.h"
#include "device/command_set.h"
#include "device/device_constants.h"
#include "device/report_transport.h"
#include "portmux/hid/hid_requests.h"
#include "tests/portmux/hid/hidapi_double.h"

namespace tessel {
namespace {

namespace dbl = test::hidapi_double;
using namespace std::chrono_literals;

// Long enough for the library's threads to wake and answer many times over on a loaded machine.
constexpr auto kPatience = 3s;
// A keyboard plugged in while reads run is reported within this.
constexpr auto kArrivalPatience = 1s;

struct Seen {
    uint32_t kind;
    uint32_t tag;
    uint32_t value;
    uint16_t usage;
    std::vector<uint8_t> data;
    std::thread::id thread;
};

// Everything the library's callback received, for the test to wait on.
class Recorder {
public:
    void Add(const PortmuxNotification& n) {
        Seen seen{n.kind, n.tag, n.value, n.usage, {}, std::this_thread::get_id()};
        if (n.kind == 1 && n.data != nullptr) seen.data.assign(n.data, n.data + n.value);
        std::function<void(const Seen&)> hook;
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(seen);
            hook = hook_;
            changed_.notify_all();
        }
        if (hook) hook(seen);
    }

    // The first notification at or after position from that satisfies the predicate.
    std::optional<Seen> WaitFor(const std::function<bool(const Seen&)>& wanted, std::size_t from = 0,
                                std::chrono::milliseconds patience = kPatience) {
        std::unique_lock lock(mutex_);
        std::optional<Seen> found;
        changed_.wait_for(lock, patience, [&] {
            for (std::size_t i = from; i < seen_.size(); ++i) {
                if (wanted(seen_[i])) {
                    found = seen_[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::vector<Seen> All() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t Size() {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    void OnEach(std::function<void(const Seen&)> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
        hook_ = nullptr;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
    std::function<void(const Seen&)> hook_;
};

Recorder& Notifications() {
    static auto* recorder = new Recorder;
    return *recorder;
}

int OnNotification(const PortmuxNotification* n) {
    Notifications().Add(*n);
    return 1;
}

// Requests as the program makes them, with correct check values unless a test spoils them.
int Count(const Selector& s, uint32_t spoil = 0) {
    return hid::RequestGetDeviceCount(s.data(), 0, 0, ComputeCheckValue(s, 0, 0, {}) + spoil, nullptr);
}

int WriteOne(const Selector& s, std::span<const uint8_t> data, uint32_t spoil = 0) {
    return hid::RequestWriteOne(s.data(), 0, 0, data.data(), static_cast<uint32_t>(data.size()),
                                ComputeCheckValue(s, 0, 0, data) + spoil, nullptr);
}

int StartRead(const Selector& s, uint32_t tag, uint32_t* id, uint32_t spoil = 0) {
    const uint32_t check = ComputeCheckValue(s, CallbackWord(reinterpret_cast<const void*>(&OnNotification)), tag, {});
    return hid::RequestAsyncRead(s.data(), &OnNotification, tag, check + spoil, id);
}

int StatusWrite(std::span<const uint8_t> data, uint32_t* id, uint32_t spoil = 0) {
    const Selector s = StatusSelector();
    const uint32_t check =
        ComputeCheckValue(s, CallbackWord(reinterpret_cast<const void*>(&OnNotification)), kTagLockStatus, data);
    return hid::RequestStatusWrite(s.data(), &OnNotification, kTagLockStatus, data.data(),
                                   static_cast<uint32_t>(data.size()), check + spoil, id);
}

Report TestCommandReport() {
    Report report{};
    FrameRequest(report, static_cast<uint8_t>(CommandCode::TestCommand), 0, 0);
    StampChecksum(report);
    return report;
}

auto ReportTagged(uint32_t tag) {
    return [tag](const Seen& s) { return s.kind == 1 && s.tag == tag; };
}
auto CountTagged(uint32_t tag, uint32_t count) {
    return [tag, count](const Seen& s) { return s.kind == 0 && s.tag == tag && s.value == count; };
}

class HidLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbl::Reset();
        Notifications().Clear();
        ASSERT_EQ(hid::Init(0), 1);
    }

    void TearDown() override {
        // Every thread ends and every handle is given back; hidapi was never used against its rules.
        EXPECT_EQ(hid::End(), 1);
        EXPECT_EQ(dbl::OpenHandles(), 0);
        EXPECT_EQ(dbl::Breaches(), 0);
    }
};

TEST_F(HidLibraryTest, CountsKeyboardsByVendorProductUsagePageAndUsage) {
    struct Case {
        const char* name;
        Selector selector;
        int expected;
    };
    const Case cases[] = {
        {"command interface", CommandSelector(), 1},
        {"consumer control", ConsumerSelector(), 1},
        {"status output report", StatusSelector(), 1},
        {"boot keyboard", MakeSelector(0x0001, 0x0006), 1},
        {"usage on another page", MakeSelector(0xFF00, kCommandUsage), 0},
        {"another usage on the page", MakeSelector(kCommandUsagePage, 0x0093), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Count(c.selector), c.expected) << c.name;

    // The devices of another vendor and another product that show the command usages are never counted.
    dbl::SetPlugged(1, true);
    EXPECT_EQ(Count(CommandSelector()), 2);
    dbl::SetPlugged(0, false);
    EXPECT_EQ(Count(CommandSelector()), 1);
    dbl::SetPlugged(1, false);
    EXPECT_EQ(Count(CommandSelector()), 0);
}

TEST_F(HidLibraryTest, RefusesEveryRequestWhoseCheckValueIsWrong) {
    const Report report = TestCommandReport();
    const std::array<uint8_t, 2> lock{kLockStatusReportId, 0x02};
    uint32_t id = 0xDEAD;

    EXPECT_EQ(Count(CommandSelector(), 1), 0);
    EXPECT_EQ(WriteOne(CommandSelector(), report, 1), 0);
    EXPECT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id, 1), 0);
    EXPECT_EQ(StatusWrite(lock, &id, 0x100), 0);
    const Selector s = CommandSelector();
    EXPECT_EQ(hid::RequestWrite(s.data(), 0, 0, report.data(), 64, ComputeCheckValue(s, 0, 0, report) - 1, nullptr), 0);
    EXPECT_EQ(
        hid::RequestStatusSetFeature(s.data(), report.data(), 64, ComputeCheckValue(s, 0, 0, report) ^ 4, nullptr), 0);
    // A check value computed for another callback is wrong for this one.
    EXPECT_EQ(hid::RequestAsyncRead(ConsumerSelector().data(), &OnNotification, kTagConsumer,
                                    ComputeCheckValue(ConsumerSelector(), 0, kTagConsumer, {}), &id),
              0);

    // Nothing happened: no report reached any interface, no id was stored, no read delivers.
    EXPECT_EQ(id, 0xDEADu);
    EXPECT_TRUE(dbl::Keyboard().Received().empty());
    EXPECT_TRUE(dbl::Written(dbl::Role::Command).empty());
    EXPECT_TRUE(dbl::Written(dbl::Role::Status).empty());
    dbl::SendConsumerCode(0x02FF);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Notifications().Size(), 0u);

    // The same requests with the right check values go through.
    EXPECT_EQ(Count(CommandSelector()), 1);
    EXPECT_EQ(WriteOne(CommandSelector(), report), 1);
    EXPECT_EQ(StatusWrite(lock, &id), 1);
}

TEST_F(HidLibraryTest, DeliversCommandRepliesTaggedForTheCommandRead) {
    uint32_t id = 0;
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &id), 1);
    EXPECT_NE(id, 0u);
    const Report request = TestCommandReport();
    ASSERT_EQ(WriteOne(CommandSelector(), request), 1);

    const auto reply = Notifications().WaitFor(ReportTagged(kTagCommand));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, kReportSize);
    ASSERT_EQ(reply->data.size(), kReportSize);
    EXPECT_EQ(reply->data[0], kCommandReportId);
    EXPECT_EQ(reply->data[kReportCommandOffset], request[kReportCommandOffset]);
    EXPECT_EQ(reply->usage, 0);
    EXPECT_NE(reply->thread, std::this_thread::get_id());

    // The keyboard got exactly the 64 bytes written, report id first.
    ASSERT_EQ(dbl::Written(dbl::Role::Command).size(), 1u);
    EXPECT_EQ(dbl::Written(dbl::Role::Command)[0], std::vector<uint8_t>(request.begin(), request.end()));
}

TEST_F(HidLibraryTest, DeliversConsumerReportsWithTheirUsageCodeOnAThreadOfTheirOwn) {
    uint32_t consumerId = 0;
    uint32_t commandId = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &consumerId), 1);
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &commandId), 1);
    EXPECT_NE(consumerId, commandId);

    // Reports of other collections on the same interface carry no code: a short one, and a keyboard report.
    dbl::SendConsumerReport({0x04, 0x01});
    dbl::SendConsumerReport({0x01, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    dbl::SendConsumerCode(0x02FF);
    const auto code = Notifications().WaitFor(ReportTagged(kTagConsumer));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->usage, 0x02FF);
    EXPECT_EQ(code->value, 3u);
    EXPECT_EQ(code->data, (std::vector<uint8_t>{dbl::kConsumerReportId, 0xFF, 0x02}));

    ASSERT_EQ(WriteOne(CommandSelector(), TestCommandReport()), 1);
    const auto reply = Notifications().WaitFor(ReportTagged(kTagCommand));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->thread, code->thread);
}

// Where the library learns of keyboards that come and go: udev's device events, or its timer where a system
// gives it no netlink socket.
struct PresenceSource {
    const char* name;
    bool deviceEvents;
};

void PrintTo(const PresenceSource& source, std::ostream* out) { *out << source.name; }

class HidPresenceTest : public HidLibraryTest, public ::testing::WithParamInterface<PresenceSource> {};

TEST_P(HidPresenceTest, ReportsArrivalAndRemovalToEveryReadWithTheNewCount) {
    dbl::SetDeviceEventsAvailable(GetParam().deviceEvents);
    uint32_t id = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id), 1);
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &id), 1);

    dbl::SetPlugged(0, false);
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 0)));
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagConsumer, 0)));
    dbl::SetPlugged(0, true);
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 1), 0, kArrivalPatience));
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagConsumer, 1), 0, kArrivalPatience));
    dbl::SetPlugged(1, true);
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 2), 0, kArrivalPatience));
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagConsumer, 2), 0, kArrivalPatience));

    // One notification for each change, in order, and none for the count the read started with.
    for (const auto& [tag, name] : {std::pair{kTagCommand, "command read"}, std::pair{kTagConsumer, "consumer read"}}) {
        std::vector<uint32_t> counts;
        for (const auto& s : Notifications().All()) {
            if (s.kind == 0 && s.tag == tag) counts.push_back(s.value);
        }
        EXPECT_EQ(counts, (std::vector<uint32_t>{0, 1, 2})) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, HidPresenceTest,
                         ::testing::Values(PresenceSource{"udev_events", true}, PresenceSource{"timer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HidLibraryTest, AVanishedKeyboardGetsResultZeroAndIsReachedAgainWhenBack) {
    const Report request = TestCommandReport();
    const std::array<uint8_t, 2> lock{kLockStatusReportId, 0x02};
    uint32_t id = 0;
    ASSERT_EQ(WriteOne(CommandSelector(), request), 1);  // the write handle is now open

    dbl::SetPlugged(0, false);
    EXPECT_EQ(WriteOne(CommandSelector(), request), 0);
    EXPECT_EQ(StatusWrite(lock, &id), 0);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Count(CommandSelector()), 0);

    dbl::SetPlugged(0, true);
    EXPECT_EQ(WriteOne(CommandSelector(), request), 1);
    EXPECT_EQ(StatusWrite(lock, &id), 1);
}

TEST_F(HidLibraryTest, AReadOutlivesTheKeyboardAndServesItAgainWhenBack) {
    uint32_t id = 0;
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &id), 1);
    dbl::SetPlugged(0, false);
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 0)));
    dbl::SetPlugged(0, true);
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 1)));

    // The read opens the keyboard again shortly after its arrival; a sender retries as the transport does.
    std::optional<Seen> reply;
    for (int attempt = 0; attempt < 20 && !reply; ++attempt) {
        const std::size_t before = Notifications().Size();
        ASSERT_EQ(WriteOne(CommandSelector(), TestCommandReport()), 1);
        reply = Notifications().WaitFor(ReportTagged(kTagCommand), before, 150ms);
    }
    EXPECT_TRUE(reply);
}

// Sends consumer codes, as a keyboard would while its user presses keys, until one reaches the consumer read.
std::optional<Seen> SendCodesUntilOneArrives(uint16_t usage) {
    std::optional<Seen> code;
    for (int attempt = 0; attempt < 20 && !code; ++attempt) {
        const std::size_t before = Notifications().Size();
        dbl::SendConsumerCode(usage);
        code = Notifications().WaitFor(ReportTagged(kTagConsumer), before, 150ms);
    }
    return code;
}

TEST_F(HidLibraryTest, AReplugWhileTheReadWaitsIsServedOnTheNewNode) {
    uint32_t id = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id), 1);
    // Out and in again at once: the count may never be seen to change, but the node the read waits on is dead.
    dbl::SetPlugged(0, false);
    dbl::SetPlugged(0, true);

    const auto code = SendCodesUntilOneArrives(0x0401);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->usage, 0x0401);
    EXPECT_EQ(dbl::OpenInputNodes(dbl::Role::Consumer), 1);  // the dead node was given back
}

TEST_F(HidLibraryTest, AReadWhoseNodeCannotBeOpenedYetTriesAgain) {
    // The keyboard is there but its node not yet readable, as before udev has set its permissions.
    dbl::RefuseInputNodes(true);
    uint32_t id = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id), 1);
    EXPECT_EQ(dbl::OpenInputNodes(dbl::Role::Consumer), 0);
    dbl::RefuseInputNodes(false);

    const auto code = SendCodesUntilOneArrives(0x02FF);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->usage, 0x02FF);
}

TEST_F(HidLibraryTest, DeletingAReadEndsItAndLeavesTheOthers) {
    uint32_t consumerId = 0;
    uint32_t commandId = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &consumerId), 1);
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &commandId), 1);
    EXPECT_EQ(hid::DeleteRequestFromUnitId(consumerId), 1);
    EXPECT_EQ(hid::DeleteRequestFromUnitId(consumerId), 0);
    EXPECT_EQ(hid::DeleteRequestFromUnitId(0), 0);

    dbl::SendConsumerCode(0x0401);
    dbl::SetPlugged(1, true);
    ASSERT_EQ(WriteOne(CommandSelector(), TestCommandReport()), 1);
    ASSERT_TRUE(Notifications().WaitFor(ReportTagged(kTagCommand)));
    ASSERT_TRUE(Notifications().WaitFor(CountTagged(kTagCommand, 2)));
    for (const auto& s : Notifications().All()) EXPECT_NE(s.tag, kTagConsumer);
}

TEST_F(HidLibraryTest, AReadDeletedFromItsOwnCallbackEndsWithoutDeadlock) {
    uint32_t id = 0;
    Notifications().OnEach([&](const Seen&) { hid::DeleteRequestFromUnitId(id); });
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id), 1);
    dbl::SendConsumerCode(0x1811);
    ASSERT_TRUE(Notifications().WaitFor(ReportTagged(kTagConsumer)));
    dbl::SendConsumerCode(0x1810);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Notifications().Size(), 1u);
}

TEST_F(HidLibraryTest, StatusWriteSendsTheTwoByteReportToTheStatusInterface) {
    const std::array<uint8_t, 2> lock{kLockStatusReportId, 0x03};
    uint32_t id = 0;
    ASSERT_EQ(StatusWrite(lock, &id), 1);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(dbl::Written(dbl::Role::Status), (std::vector<std::vector<uint8_t>>{{0x05, 0x03}}));
    EXPECT_TRUE(dbl::Written(dbl::Role::Command).empty());
    EXPECT_EQ(hid::DeleteRequestFromUnitId(id), 1);
}

// The program's own transport and command set, over this library and the double.
DeviceLink* routedLink = nullptr;

int RouteToLink(const PortmuxNotification* n) {
    if (n->kind == 1 && n->tag == kTagCommand && routedLink != nullptr) DeliverReply(*routedLink, n->value, n->data);
    return 1;
}

TEST_F(HidLibraryTest, TheProgramsExchangesWorkThroughTheLibrary) {
    TransportTimings timings;
    timings.replyWait = 300ms;
    timings.slotPoll = 20ms;
    DeviceLink link(hid::RequestTable(), timings);
    routedLink = &link;
    const Selector s = CommandSelector();
    const uint32_t check =
        ComputeCheckValue(s, CallbackWord(reinterpret_cast<const void*>(&RouteToLink)), kTagCommand, {});
    uint32_t id = 0;
    ASSERT_EQ(hid::RequestAsyncRead(s.data(), &RouteToLink, kTagCommand, check, &id), 1);

    std::array<uint8_t, kSettingsSize> settings{};
    EXPECT_EQ(ReadSettings(link, settings), kResultDone);
    EXPECT_EQ(settings, dbl::Keyboard().Memory().settings);

    // The keyboard pulled out: the program sees result 0, quickly.
    dbl::SetPlugged(0, false);
    EXPECT_EQ(ReadSettings(link, settings), kResultNoKeyboard);
    EXPECT_EQ(QueryDeviceCount(link), 0);
    routedLink = nullptr;
}

TEST_F(HidLibraryTest, KeepsHidapisThreadingRulesUnderLoad) {
    uint32_t id = 0;
    ASSERT_EQ(StartRead(ConsumerSelector(), kTagConsumer, &id), 1);
    ASSERT_EQ(StartRead(CommandSelector(), kTagCommand, &id), 1);
    const std::array<uint8_t, 2> lock{kLockStatusReportId, 0x02};
    // Status writes from inside the consumer callback, as the program makes them.
    Notifications().OnEach([&](const Seen& s) {
        uint32_t statusId = 0;
        if (s.tag == kTagConsumer && s.kind == 1) StatusWrite(lock, &statusId);
    });

    dbl::SendConsumerCode(0x02FF);
    ASSERT_TRUE(Notifications().WaitFor(ReportTagged(kTagConsumer)));
    for (int wait = 0; wait < 100 && dbl::Written(dbl::Role::Status).empty(); ++wait) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(dbl::Written(dbl::Role::Status).empty());

    auto writer = [] {
        for (int i = 0; i < 150; ++i) WriteOne(CommandSelector(), TestCommandReport());
    };
    std::thread a(writer);
    std::thread b(writer);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 20; ++k) dbl::SendConsumerCode(0x02FF);
        dbl::SetPlugged(0, false);
        std::this_thread::sleep_for(30ms);
        dbl::SetPlugged(0, true);
        std::this_thread::sleep_for(30ms);
    }
    a.join();
    b.join();
    EXPECT_EQ(dbl::Breaches(), 0);
}

}  // namespace
}  // namespace tessel
