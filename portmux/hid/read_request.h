// One registered read: the interface it serves, its callback and tag, and the news its thread delivers.
// Each read has a thread of its own, so a callback that blocks holds up only its own read. The thread sleeps on
// the read's wake signal (and its open node), which cancellation and presence news make readable.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "abi/portmux_abi.h"
#include "portmux/hid/interface_filter.h"
#include "portmux/hid/wake_signal.h"

namespace tessel::hid {

class ReadRequest {
public:
    ReadRequest(uint32_t id, const InterfaceFilter& filter, PortmuxCallback callback, uint32_t tag,
                uint32_t presentCount);

    uint32_t Id() const { return id_; }
    const InterfaceFilter& Filter() const { return filter_; }
    PortmuxCallback Callback() const { return callback_; }
    uint32_t Tag() const { return tag_; }

    // False when the read's thread could not be given a wake signal.
    bool Ready() const { return wake_.Valid(); }
    // For the read's thread to poll: readable after cancellation or presence news.
    int WakeDescriptor() const { return wake_.Descriptor(); }

    // Ends the read: its thread delivers nothing more from the next check on and then finishes.
    void Cancel();
    bool Cancelled();

    // From the presence monitor, after every count: queues a kind-0 notification when the count differs from
    // the last one, and wakes the thread either way, so that a read without an open interface tries again.
    void ReportCount(uint32_t count);
    uint32_t LastCount();

    // For the read's thread, once woken: clears the wake signal and takes the queued counts.
    std::deque<uint32_t> TakeCounts();

private:
    const uint32_t id_;
    const InterfaceFilter filter_;
    const PortmuxCallback callback_;
    const uint32_t tag_;

    WakeSignal wake_;
    std::mutex mutex_;
    bool cancelled_ = false;
    uint32_t lastCount_;
    std::deque<uint32_t> counts_;
};

// Opens the node of the first interface that matches; -1 when none is present or it cannot be opened.
int OpenReadNode(const InterfaceFilter& filter);

// Starts the read's thread (detached; it holds its own reference to the read). The thread takes over the node
// opened for it, if any (-1 if not), and from then on is the only one to use it.
void StartReadThread(std::shared_ptr<ReadRequest> read, int openedNode);

}  // namespace tessel::hid
