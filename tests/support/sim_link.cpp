/*
 * Binds a fresh DeviceLink to the in-process simulated library and feeds it the keyboard's command
 * replies. A registered read brings notifications to RouteReplies, which hands matching ones to
 * the link held in a file-wide atomic, cut short if CutRepliesTo has picked their command.
 * MakeSimLink resets the simulation first and publishes the link last; the SimLink destructor
 * withdraws the link before it drains. As the target is shared by the process, one link at a time
 * gets replies.
 */
#include "tests/support/sim_link.h"

#include <algorithm>
#include <atomic>

#include "abi/check_value.h"

namespace tessel::test {

namespace {

// The link that command replies go to; the library callback carries no user data.
std::atomic<DeviceLink*> g_replyTarget{nullptr};
// Replies to this command byte (-1: none) are cut to g_cutLength bytes.
std::atomic<int> g_cutCommand{-1};
std::atomic<std::size_t> g_cutLength{kReportSize};

// The length must exceed the command offset before that byte is read. A cut can only shorten: 10
// bytes with a cut of 4 give 4, with a cut of 20 they stay 10.
uint32_t DeliveredLength(const PortmuxNotification& n) {
    const bool cut =
        n.data != nullptr && n.value > kReportCommandOffset && n.data[kReportCommandOffset] == g_cutCommand.load();
    return cut ? static_cast<uint32_t>(std::min<std::size_t>(n.value, g_cutLength.load())) : n.value;
}

int RouteReplies(const PortmuxNotification* n) {
    DeviceLink* link = g_replyTarget.load();
    if (link != nullptr && n->kind == 1 && n->tag == kTagCommand && link->ReplyAwaited()) {
        DeliverReply(*link, DeliveredLength(*n), n->data);
    }
    return 1;
}

}  // namespace

TransportTimings FastTimings() {
    TransportTimings t;
    t.replyWait = std::chrono::milliseconds(50);
    t.retryPause = std::chrono::milliseconds(1);
    t.slotPoll = std::chrono::milliseconds(5);
    t.endUpdatePause = std::chrono::milliseconds(0);
    return t;
}

std::unique_ptr<DeviceLink> ConnectLink(sim::SimPortmux& portmux, TransportTimings timings) {
    g_replyTarget.store(nullptr);
    g_cutCommand.store(-1);
    portmux.Reset();
    {
        std::lock_guard lock(portmux.Keyboard().Lock());
        portmux.Keyboard().Faults().latency = std::chrono::microseconds(0);
    }
    auto link = std::make_unique<DeviceLink>(sim::SimPortmux::InProcessTable(), timings);
    const Selector selector = CommandSelector();
    const auto callback = &RouteReplies;
    const uint32_t check =
        ComputeCheckValue(selector, CallbackWord(reinterpret_cast<const void*>(callback)), kTagCommand, {});
    uint32_t id = 0;
    link->Library().RequestAsyncRead(selector.data(), callback, kTagCommand, check, &id);
    g_replyTarget.store(link.get());
    return link;
}

SimLink MakeSimLink(TransportTimings timings) {
    sim::SimPortmux& portmux = sim::SimPortmux::Instance();
    return SimLink{portmux, portmux.Keyboard(), ConnectLink(portmux, timings)};
}

void SimLink::CutRepliesTo(uint8_t command, std::size_t length) {
    // The length goes in first, so that a reply which already sees the new command also finds its
    // length.
    g_cutLength.store(length);
    g_cutCommand.store(command);
}

SimLink::~SimLink() {
    g_cutCommand.store(-1);
    // Deliveries that start after this find no link; Drain then waits out those that already hold
    // the pointer, before the link member is destroyed.
    g_replyTarget.store(nullptr);
    portmux.Drain();
}

}  // namespace tessel::test
