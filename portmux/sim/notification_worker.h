// A thread that delivers library notifications in order, each not before its due time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "abi/portmux_abi.h"

namespace tessel::sim {

struct QueuedNotification {
    std::chrono::steady_clock::time_point due;
    PortmuxCallback callback = nullptr;
    uint32_t kind = 0;
    uint32_t tag = 0;
    uint32_t value = 0;
    uint16_t usage = 0;
    std::vector<uint8_t> data;
};

class NotificationWorker {
public:
    NotificationWorker();
    // The thread is detached: a worker lives for the whole process so that exit never waits for it.
    NotificationWorker(const NotificationWorker&) = delete;
    NotificationWorker& operator=(const NotificationWorker&) = delete;

    void Post(QueuedNotification notification);
    // Drops everything not yet delivered.
    void Clear();
    // Returns once everything posted before the call has been delivered.
    void Drain();

private:
    void Run();
    // After a delivery the next notification usually follows within microseconds (a reply to the next
    // report); looking for it briefly before sleeping keeps a thread wake-up out of every exchange.
    void AwaitBriefly();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedNotification> queue_;
    std::atomic<std::size_t> queued_{0};  // queue_.size(), readable without the mutex
    bool delivering_ = false;
};

}  // namespace tessel::sim
