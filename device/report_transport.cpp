/*
 * Carries 64-byte command reports to the keyboard and pairs a sent report with the reply that
 * comes back through the library callback. An exchange takes the link's turn, arms the single
 * reply slot, writes the report, waits, disarms the slot and only then reads the caller's buffer.
 * DeliverReply fills that slot from the callback side under replyMutex_, which is never held while
 * the library is called. PostCommand shares the turn and the write but leaves the slot unarmed.
 */
#include "device/report_transport.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace tessel {

DeviceLink::DeviceLink(const RequestLibrary& library, TransportTimings timings)
    : library_(library), timings_(timings), commandSelector_(CommandSelector()), turn_(timings.slotPoll) {}

// Only a snapshot: the slot may be disarmed right after it, so DeliverReply tests busy_ again
// under the same lock.
bool DeviceLink::ReplyAwaited() const {
    std::lock_guard lock(replyMutex_);
    return busy_;
}

void DeviceLink::ArmReply(uint8_t* buffer, std::size_t capacity) {
    std::lock_guard lock(replyMutex_);
    replyBuffer_ = buffer;
    // A null buffer gets capacity 0 whatever the caller passed, so DeliverReply has nothing to
    // copy into it.
    replyCapacity_ = buffer != nullptr ? capacity : 0;
    copiedLength_ = 0;
    // Drops a signal left by a reply that came after the last wait timed out but before its slot
    // was disarmed.
    replySignalled_ = false;
    busy_ = true;
}

// Leaves copiedLength_ as it is, because the exchange reads it after disarming.
void DeviceLink::DisarmReply() {
    std::lock_guard lock(replyMutex_);
    busy_ = false;
}

// Yields for up to replySpin without the lock, which catches quick replies without a sleep, then
// blocks for up to replyWait.
DeviceLink::WaitOutcome DeviceLink::WaitForReply() {
    const auto spinUntil = std::chrono::steady_clock::now() + timings_.replySpin;
    while (!replySignalled_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinUntil) {
        std::this_thread::yield();
    }
    std::unique_lock lock(replyMutex_);
    // The predicate finds a reply that came before the wait began, even when replyWait is zero,
    // and ignores spurious wakeups.
    const bool signalled = replyEvent_.wait_for(lock, timings_.replyWait, [this] { return replySignalled_.load(); });
    replySignalled_ = false;
    return signalled ? WaitOutcome::Signalled : WaitOutcome::TimedOut;
}

std::size_t DeviceLink::CopiedLength() const {
    std::lock_guard lock(replyMutex_);
    return copiedLength_;
}

int QueryDeviceCount(DeviceLink& link) {
    const Selector& selector = link.CommandInterface();
    const uint32_t check = ComputeCheckValue(selector, 0, 0, {});
    return link.Library().RequestGetDeviceCount(selector.data(), 0, 0, check, nullptr);
}

namespace {

// The caller must hold the turn. The observer is told of refused reports too.
int WriteReport(DeviceLink& link, const Report& report) {
    const Selector& selector = link.CommandInterface();
    const uint32_t check = ComputeCheckValue(selector, 0, 0, report);
    const int result =
        link.Library().RequestWriteOne(selector.data(), 0, 0, report.data(), kReportSize, check, nullptr);
    if (ReportObserver* observer = link.Observer()) observer->ReportSent(report, result);
    return result;
}

void TellReply(DeviceLink& link, uint8_t command, bool arrived, const uint8_t* reply, std::size_t copied) {
    ReportObserver* observer = link.Observer();
    if (observer == nullptr) return;
    if (!arrived) {
        observer->ReplyMissed(command, link.Timings().replyWait);
    } else {
        observer->ReplyTaken(command,
                             reply != nullptr ? std::span<const uint8_t>(reply, copied) : std::span<const uint8_t>());
    }
}

bool IsFailureStatus(uint8_t status) { return status == kStatusFailFF || status == kStatusFailFE; }

}  // namespace

int ExchangeCommand(DeviceLink& link, std::span<const uint8_t> request, uint8_t* reply, std::size_t capacity,
                    std::size_t* outLength) {
    if (outLength != nullptr) *outLength = 0;
    // Asked before queueing for the turn, so an absent keyboard is reported without waiting for
    // other threads.
    if (QueryDeviceCount(link) <= 0) return kResultNoKeyboard;

    const Report report = PadReport(request);
    std::lock_guard turn(link.Turn());  // the reply slot is the link's: one exchange at a time, retries included
    if (!link.Turn().KeyboardHeld()) return kResultKeyboardInUse;

    int tries = 0;
    for (;;) {
        // Armed before the write, since the library may deliver the reply from inside the write
        // call; an unarmed slot would drop it.
        link.ArmReply(reply, capacity);
        if (WriteReport(link, report) <= 0) {
            link.DisarmReply();
            return kResultRefused;
        }
        const bool arrived = link.WaitForReply() == DeviceLink::WaitOutcome::Signalled;
        link.DisarmReply();  // from here on no reply is copied into the buffer while it is read
        const std::size_t copied = link.CopiedLength();
        TellReply(link, report[kReportCommandOffset], arrived, reply, copied);
        // A reply to another command counts as no reply at all.
        const bool matches =
            arrived && copied > kReportCommandOffset && reply[kReportCommandOffset] == report[kReportCommandOffset];
        // The length tests come first, so a short reply is never read past its copied bytes, nor a
        // null buffer at all.
        const bool failed = matches && copied > kReportStatusOffset && IsFailureStatus(reply[kReportStatusOffset]);
        if (matches && !failed) {
            if (outLength != nullptr) *outLength = copied;
            return kResultDone;
        }
        // With three tries, two failures each lead to a pause and another send; the third ends the
        // exchange.
        if (++tries >= kExchangeTries) {
            if (!matches) return kResultNoReply;
            if (outLength != nullptr) *outLength = copied;  // the caller maps the failure status
            return kResultDone;
        }
        std::this_thread::sleep_for(link.Timings().retryPause);
    }
}

// Exchanges disarm before giving up the turn, so an answer arriving before the next one arms is
// dropped.
int PostCommand(DeviceLink& link, std::span<const uint8_t> report) {
    const Report padded = PadReport(report);
    std::lock_guard turn(link.Turn());  // never inside another thread's update sequence
    if (!link.Turn().KeyboardHeld()) return kResultKeyboardInUse;
    return WriteReport(link, padded);
}

void DeliverReply(DeviceLink& link, uint32_t length, const uint8_t* data) {
    std::lock_guard lock(link.replyMutex_);
    if (!link.busy_) return;
    // Cuts an overlong reply to the buffer: 80 bytes offered to a capacity of 64 copy 64.
    const std::size_t copied = std::min<std::size_t>(length, link.replyCapacity_);
    if (copied > 0 && data != nullptr) std::memcpy(link.replyBuffer_, data, copied);
    link.copiedLength_ = copied;
    link.replySignalled_ = true;
    link.replyEvent_.notify_all();
}

}  // namespace tessel
