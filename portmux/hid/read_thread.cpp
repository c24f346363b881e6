// The thread of one read: opens the read's interface node while a keyboard is present, turns its input reports
// into kind-1 notifications and delivers the presence monitor's counts as kind-0 notifications. It sleeps in
// poll() on the read's wake signal and the node, with no time-out except while it waits to try an open again.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"
#include "portmux/hid/input_node.h"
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

// The open node of the read, or none (-1); used by this thread alone.
class ReadNode {
public:
    explicit ReadNode(int node) : node_(node) {}
    ReadNode(const ReadNode&) = delete;
    ReadNode& operator=(const ReadNode&) = delete;
    ~ReadNode() { Close(); }

    int Descriptor() const { return node_; }
    bool IsOpen() const { return node_ >= 0; }

    bool TryOpen(const InterfaceFilter& filter) {
        node_ = OpenReadNode(filter);
        return IsOpen();
    }

    void Close() {
        CloseInputNode(node_);
        node_ = -1;
    }

private:
    int node_;
};

// When a read whose keyboard is counted but whose node is not open tries to open it again.
class ReopenSchedule {
public:
    // Presence news: try at once, and from the shortest pause again.
    void Now() {
        due_ = Clock::now();
        pause_ = kReopenPause;
    }
    void Opened() { pause_ = kReopenPause; }
    void AfterFailure() {
        due_ = Clock::now() + pause_;
        pause_ = std::min(pause_ * 2, kReopenPauseLimit);
    }
    bool Due() const { return Clock::now() >= due_; }
    // For poll(): the milliseconds left, rounded up.
    int MillisecondsLeft() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_ - Clock::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    }

private:
    Clock::time_point due_ = Clock::now();
    std::chrono::milliseconds pause_ = kReopenPause;
};

// One report from a node poll() flagged: its length; 0 when nothing was there after all; -1 when the keyboard
// is gone (hidraw fails reads and flags POLLHUP/POLLERR once its device is removed).
ssize_t ReadReport(int node, std::span<uint8_t> buffer, short flags) {
    const ssize_t got = read(node, buffer.data(), buffer.size());
    if (got > 0) return got;
    const bool nothingYet = got < 0 && (errno == EAGAIN || errno == EINTR);
    if (nothingYet && (flags & (POLLERR | POLLHUP | POLLNVAL)) == 0) return 0;
    Trace("input node closed or failed", nullptr);
    return -1;
}

// One pass of the loop sleeps in poll() on the read's wake signal and its node (when open), then serves what woke
// it: a report or a hang-up on the node, presence news, or the time to try opening the node again.
class ReadLoop {
public:
    ReadLoop(std::shared_ptr<ReadRequest> read, int openedNode) : read_(std::move(read)), node_(openedNode) {}

    void Run() {
        while (!read_->Cancelled()) {
            pollfd fds[2] = {{read_->WakeDescriptor(), POLLIN, 0}, {node_.Descriptor(), POLLIN, 0}};
            Wait(fds);
            if (node_.IsOpen() && fds[1].revents != 0) ServeNode(fds[1].revents);
            // Presence news after the node: news that came with a hang-up (a quick re-plug) is the later word.
            if (fds[0].revents != 0) TakeNews();
            if (read_->Cancelled()) break;
            OpenWhenDue();
        }
    }

private:
    // Without a node and without a keyboard, only presence news or cancellation wakes the thread.
    void Wait(pollfd (&fds)[2]) {
        const bool retrying = !node_.IsOpen() && read_->LastCount() > 0;
        if (poll(fds, 2, retrying ? reopen_.MillisecondsLeft() : -1) >= 0 || errno == EINTR) return;
        // Out of kernel memory: a pause keeps the thread from spinning.
        std::this_thread::sleep_for(kReopenPause);
    }

    void ServeNode(short flags) {
        const ssize_t got = ReadReport(node_.Descriptor(), buffer_, flags);
        if (got > 0) DeliverReport(*read_, std::span<const uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
        if (got < 0) {
            // The keyboard went away: let go of the node and open it again once the keyboard is back.
            node_.Close();
            reopen_.AfterFailure();
        }
    }

    void TakeNews() {
        for (uint32_t count : read_->TakeCounts()) DeliverCount(*read_, count);
        reopen_.Now();
    }

    void OpenWhenDue() {
        if (node_.IsOpen() || read_->LastCount() == 0 || !reopen_.Due()) return;
        if (node_.TryOpen(read_->Filter())) {
            reopen_.Opened();
        } else {
            reopen_.AfterFailure();
        }
    }

    const std::shared_ptr<ReadRequest> read_;
    ReadNode node_;
    ReopenSchedule reopen_;
    std::array<uint8_t, kInputReportCapacity> buffer_{};
};

}  // namespace

int OpenReadNode(const InterfaceFilter& filter) {
    const auto paths = MatchingPaths(filter);
    if (paths.empty()) return -1;
    const int node = OpenInputNode(paths.front());
    if (node < 0) TraceSystemError("cannot open for reading", paths.front(), errno);
    return node;
}

void StartReadThread(std::shared_ptr<ReadRequest> read, int openedNode) {
    ThreadGate::Instance().Launch([read = std::move(read), openedNode] { ReadLoop(read, openedNode).Run(); });
}

}  // namespace tessel::hid
