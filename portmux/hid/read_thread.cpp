// The thread of one read: opens the read's interface while a keyboard is present, turns its input reports
// into kind-1 notifications and delivers the presence monitor's counts as kind-0 notifications.
#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <thread>

#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"
#include "portmux/hid/input_report.h"
#include "portmux/hid/read_request.h"
#include "portmux/hid/thread_gate.h"

namespace tessel::hid {

namespace {

using Clock = std::chrono::steady_clock;

void Deliver(ReadRequest& read, const PortmuxNotification& notification) {
    ThreadGate& gate = ThreadGate::Instance();
    if (read.Cancelled() || !gate.BeginCallback()) return;
    read.Callback()(&notification);
    gate.EndCallback();
}

void DeliverCount(ReadRequest& read, uint32_t count) {
    PortmuxNotification n{};
    n.kind = kKindDeviceList;
    n.tag = read.Tag();
    n.value = count;
    Deliver(read, n);
}

void DeliverReport(ReadRequest& read, std::span<const uint8_t> report) {
    uint16_t usage = 0;
    if (read.Filter().usagePage == kConsumerPage) {
        const std::optional<uint16_t> code = ConsumerUsageOf(report);
        if (!code) return;
        usage = *code;
    }
    PortmuxNotification n{};
    n.kind = kKindReport;
    n.tag = read.Tag();
    n.value = static_cast<uint32_t>(report.size());
    n.usage = usage;
    n.data = report.data();
    Deliver(read, n);
}

// The open handle of the read; used by this thread alone.
class ReadHandle {
public:
    explicit ReadHandle(hid_device* handle) : handle_(handle) {}
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    ~ReadHandle() { Close(); }

    hid_device* Get() const { return handle_; }

    void TryOpen(const InterfaceFilter& filter) { handle_ = OpenReadInterface(filter); }

    void Close() {
        CloseInterface(handle_);
        handle_ = nullptr;
    }

private:
    hid_device* handle_ = nullptr;
};

void RunRead(const std::shared_ptr<ReadRequest>& read, hid_device* opened) {
    {
        ReadHandle handle(opened);
        Clock::time_point nextOpen = Clock::now();
        std::array<uint8_t, kInputReportCapacity> buffer{};
        while (!read->Cancelled()) {
            // With an open handle the read time-out paces the loop; without one, wait for news or the next try.
            const Clock::time_point waitUntil = handle.Get() ? Clock::now() : nextOpen;
            for (uint32_t count : read->TakeCounts(waitUntil)) {
                DeliverCount(*read, count);
                if (count > 0) nextOpen = Clock::now();  // an arrival: open at once
            }
            if (read->Cancelled()) break;

            if (handle.Get() == nullptr) {
                if (Clock::now() < nextOpen) continue;
                nextOpen = Clock::now() + kReopenPause;
                if (read->LastCount() > 0) handle.TryOpen(read->Filter());
                continue;
            }

            const int got = hid_read_timeout(handle.Get(), buffer.data(), buffer.size(), kReadTimeoutMs);
            if (got > 0) {
                DeliverReport(*read, std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
            } else if (got < 0) {
                // The keyboard went away (or the handle broke): let go and reopen once it is back.
                TraceDeviceError("read failed", handle.Get());
                handle.Close();
                nextOpen = Clock::now() + kReopenPause;
            }
        }
    }
}

}  // namespace

hid_device* OpenReadInterface(const InterfaceFilter& filter) {
    const auto paths = MatchingPaths(filter);
    return paths.empty() ? nullptr : OpenInterface(paths.front());
}

void StartReadThread(std::shared_ptr<ReadRequest> read, hid_device* opened) {
    ThreadGate::Instance().Launch([read = std::move(read), opened] { RunRead(read, opened); });
}

}  // namespace tessel::hid
