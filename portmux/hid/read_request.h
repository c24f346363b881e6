// One registered read: the interface it serves, its callback and tag, and the news its thread delivers.
// Each read has a thread of its own, so a callback that blocks holds up only its own read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include <hidapi.h>

#include "abi/portmux_abi.h"
#include "portmux/hid/interface_filter.h"

namespace tessel::hid {

class ReadRequest {
public:
    ReadRequest(uint32_t id, const InterfaceFilter& filter, PortmuxCallback callback, uint32_t tag,
                uint32_t presentCount);

    uint32_t Id() const { return id_; }
    const InterfaceFilter& Filter() const { return filter_; }
    PortmuxCallback Callback() const { return callback_; }
    uint32_t Tag() const { return tag_; }

    // Ends the read: its thread delivers nothing more from the next check on and then finishes.
    void Cancel();
    bool Cancelled();

    // From the presence monitor: queues a kind-0 notification when the count differs from the last one.
    void ReportCount(uint32_t count);
    uint32_t LastCount();

    // For the read's thread: takes the queued counts; waits up to the deadline when there are none.
    template <typename Clock, typename Duration>
    std::deque<uint32_t> TakeCounts(std::chrono::time_point<Clock, Duration> waitUntil) {
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, waitUntil, [&] { return cancelled_ || !counts_.empty(); });
        std::deque<uint32_t> taken;
        taken.swap(counts_);
        return taken;
    }

private:
    const uint32_t id_;
    const InterfaceFilter filter_;
    const PortmuxCallback callback_;
    const uint32_t tag_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    uint32_t lastCount_;
    std::deque<uint32_t> counts_;
};

// Opens the first interface that matches; nullptr when none is present or it cannot be opened.
hid_device* OpenReadInterface(const InterfaceFilter& filter);

// Starts the read's thread (detached; it holds its own reference to the read). The thread takes over the
// handle opened for it, if any, and from then on is the only one to use it.
void StartReadThread(std::shared_ptr<ReadRequest> read, hid_device* opened);

}  // namespace tessel::hid
