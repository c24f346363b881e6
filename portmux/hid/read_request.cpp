/*
 * Carries cancellation and keyboard counts from other threads to the read's own thread. State is
 * changed under the mutex before the signal is given, so the woken thread finds the change when it
 * looks.
 */
#include "portmux/hid/read_request.h"

namespace tessel::hid {

ReadRequest::ReadRequest(uint32_t id, const InterfaceFilter& filter, PortmuxCallback callback, uint32_t tag,
                         uint32_t presentCount)
    : id_(id), filter_(filter), callback_(callback), tag_(tag), lastCount_(presentCount) {}

void ReadRequest::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    wake_.Signal();
}

bool ReadRequest::Cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ReadRequest::ReportCount(uint32_t count) {
    {
        std::lock_guard lock(mutex_);
        // After a last count of 1, reports of 1, 2, 2 and 0 queue only 2 and 0.
        if (count != lastCount_) {
            lastCount_ = count;
            counts_.push_back(count);
        }
    }
    wake_.Signal();
}

uint32_t ReadRequest::LastCount() {
    std::lock_guard lock(mutex_);
    return lastCount_;
}

std::deque<uint32_t> ReadRequest::TakeCounts() {
    wake_.Clear();
    std::lock_guard lock(mutex_);
    std::deque<uint32_t> taken;
    taken.swap(counts_);
    return taken;
}

}  // namespace tessel::hid
