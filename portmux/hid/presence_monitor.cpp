#include "portmux/hid/presence_monitor.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"
#include "portmux/hid/thread_gate.h"

namespace tessel::hid {

void PresenceMonitor::Watch(std::shared_ptr<ReadRequest> read) {
    std::lock_guard lock(mutex_);
    reads_.push_back(std::move(read));
    if (running_) return;
    running_ = true;
    ThreadGate::Instance().Launch([this] { Run(); });
}

std::vector<std::shared_ptr<ReadRequest>> PresenceMonitor::LiveReads() {
    std::lock_guard lock(mutex_);
    std::erase_if(reads_, [](const auto& read) { return read->Cancelled(); });
    if (reads_.empty()) running_ = false;
    return reads_;
}

void PresenceMonitor::Run() {
    for (;;) {
        std::this_thread::sleep_for(kPresencePoll);
        const auto reads = LiveReads();
        if (reads.empty()) return;
        // Count once per distinct interface, then tell every read of that interface.
        std::vector<std::pair<InterfaceFilter, uint32_t>> counted;
        for (const auto& read : reads) {
            auto it = std::find_if(counted.begin(), counted.end(),
                                   [&](const auto& entry) { return entry.first == read->Filter(); });
            if (it == counted.end()) {
                const auto count = static_cast<uint32_t>(MatchingPaths(read->Filter()).size());
                it = counted.insert(counted.end(), {read->Filter(), count});
            }
            read->ReportCount(it->second);
        }
    }
}

}  // namespace tessel::hid
