// Presence changes, one at a time and in the order the device counts came. The library reports each change of
// the device list on its callback thread; the presence logic itself runs on a thread of the queue's own, so the
// callback never waits for the main window, and a count handled later never overtakes one that came before it:
// the program's presence state always ends at the last count reported.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessel {

class PresenceQueue {
public:
    // handle runs the presence logic for one count (OnDeviceCountChanged), on the queue's thread.
    explicit PresenceQueue(std::function<void(int)> handle);
    // Waits until every count queued so far has been handled.
    ~PresenceQueue();
    PresenceQueue(const PresenceQueue&) = delete;
    PresenceQueue& operator=(const PresenceQueue&) = delete;

    // Queues a count and returns at once.
    void Post(int count);
    // Asks query for the count and queues it in one step, so that no count reported meanwhile can be queued
    // ahead of it (the device count read at start-up). Returns the count.
    int PostQueried(const std::function<int()>& query);

    // Waits until every count queued so far has been handled.
    void WaitUntilIdle();

private:
    void PostLocked(int count);  // mutex_ held
    void Drain();

    std::function<void(int)> handle_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<int> counts_;
    bool running_ = false;  // a worker is draining counts_
    std::thread worker_;    // the last worker started; joined before the next one starts
};

}  // namespace tessel
