#include "tests/support/sim_link.h"

#include <atomic>

#include "abi/check_value.h"

namespace tessel::test {

namespace {

// The link that command replies go to; the library callback carries no user data.
std::atomic<DeviceLink*> g_replyTarget{nullptr};

int RouteReplies(const PortmuxNotification* n) {
    DeviceLink* link = g_replyTarget.load();
    if (link != nullptr && n->kind == 1 && n->tag == kTagCommand && link->ReplyAwaited()) {
        DeliverReply(*link, n->value, n->data);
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

SimLink::~SimLink() {
    g_replyTarget.store(nullptr);
    portmux.Drain();
}

}  // namespace tessel::test
