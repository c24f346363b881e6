#include "device/presence_queue.h"

namespace tessel {

PresenceQueue::PresenceQueue(std::function<void(int)> handle) : handle_(std::move(handle)) {}

PresenceQueue::~PresenceQueue() {
    WaitUntilIdle();
    if (worker_.joinable()) worker_.join();
}

void PresenceQueue::Post(int count) {
    std::lock_guard lock(mutex_);
    PostLocked(count);
}

int PresenceQueue::PostQueried(const std::function<int()>& query) {
    std::lock_guard lock(mutex_);
    const int count = query();
    PostLocked(count);
    return count;
}

void PresenceQueue::PostLocked(int count) {
    counts_.push_back(count);
    if (running_) return;  // the running worker takes it in its turn
    // A worker that found the queue empty has already let go of the mutex for good, so joining it is quick.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    worker_ = std::thread([this] { Drain(); });
}

void PresenceQueue::Drain() {
    for (;;) {
        int count = 0;
        {
            std::lock_guard lock(mutex_);
            if (counts_.empty()) {
                running_ = false;
                idle_.notify_all();
                return;
            }
            count = counts_.front();
            counts_.pop_front();
        }
        handle_(count);
    }
}

void PresenceQueue::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && counts_.empty(); });
}

}  // namespace tessel
