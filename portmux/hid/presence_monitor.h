// Counts the keyboards each read's selector matches and tells the reads. Its thread sleeps on udev's events for
// hidraw nodes and counts when one concerns a watched vendor and product (on a kPresencePoll timer instead
// where there are no udev events), and when a read is added. The thread ends when the last read has ended and
// starts again with the next read.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "portmux/hid/device_events.h"
#include "portmux/hid/read_request.h"
#include "portmux/hid/wake_signal.h"

namespace tessel::hid {

class PresenceMonitor {
public:
    // False when the monitor cannot be woken (no descriptor for it).
    bool Ready() const { return wake_.Valid(); }

    // Follows the read from now on, counting its keyboards at once: the count it was registered with may be
    // older than the event subscription.
    void Watch(std::shared_ptr<ReadRequest> read);

    // Reads were cancelled: the thread drops them, and ends when none is left.
    void Nudge();

private:
    struct LiveState {
        std::vector<std::shared_ptr<ReadRequest>> reads;
        bool added = false;  // a read came since the last look
    };

    void Run();
    // Sleeps until a udev event, a nudge or (without events) the timer; true when the keyboards need counting.
    bool WaitForNews(DeviceEvents& events, const std::vector<std::shared_ptr<ReadRequest>>& reads);
    // The reads still in force, or none (and the thread marked stopped) when every read has ended.
    LiveState TakeLiveState();

    std::mutex mutex_;
    std::vector<std::shared_ptr<ReadRequest>> reads_;
    bool added_ = false;
    bool running_ = false;
    WakeSignal wake_;
};

}  // namespace tessel::hid
