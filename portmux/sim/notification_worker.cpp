/*
 * Calls queued callbacks one at a time on its own thread, with the mutex released during the call
 * so that a callback may Post. The queue changes only under the mutex; queued_ mirrors its size
 * for AwaitBriefly, which looks without locking.
 */
#include "portmux/sim/notification_worker.h"

namespace tessel::sim {

namespace {

constexpr auto kSpinAfterDelivery = std::chrono::microseconds(100);

}  // namespace

NotificationWorker::NotificationWorker() {
    std::thread([this] { Run(); }).detach();
}

void NotificationWorker::Post(QueuedNotification notification) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(notification));
        queued_.store(queue_.size(), std::memory_order_release);
    }
    changed_.notify_all();
}

void NotificationWorker::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    queued_.store(0, std::memory_order_release);
}

void NotificationWorker::Drain() {
    std::unique_lock lock(mutex_);
    // delivering_ covers the item already taken off the queue. A callback must not call Drain: its
    // own delivery would keep the wait from ending.
    changed_.wait(lock, [this] { return queue_.empty() && !delivering_; });
}

void NotificationWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty(); });
        // Only the front's due time counts: an item due now waits behind one due in 5 ms.
        const auto due = queue_.front().due;
        if (std::chrono::steady_clock::now() < due) {
            changed_.wait_until(lock, due);
            // Starts over because the wait may end early on a Post, or Clear may have emptied the
            // queue meanwhile.
            continue;
        }
        // Moved out before unlocking, so Clear cannot touch it; the data pointer handed to the
        // callback lives only as long as this item.
        QueuedNotification item = std::move(queue_.front());
        queue_.pop_front();
        queued_.store(queue_.size(), std::memory_order_release);
        delivering_ = true;
        lock.unlock();
        if (item.callback != nullptr) {
            PortmuxNotification n{item.kind,  item.tag, item.value,
                                  item.usage, 0,        item.data.empty() ? nullptr : item.data.data()};
            item.callback(&n);
        }
        lock.lock();
        delivering_ = false;
        changed_.notify_all();
        if (queue_.empty()) {
            // Unlocked while spinning, or Post could not get in to queue the awaited item.
            lock.unlock();
            AwaitBriefly();
            lock.lock();
        }
    }
}

void NotificationWorker::AwaitBriefly() {
    const auto until = std::chrono::steady_clock::now() + kSpinAfterDelivery;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
}

}  // namespace tessel::sim
