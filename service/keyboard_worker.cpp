/*
 * Runs posted work one request at a time on a single thread that starts with the object and ends
 * through Stop. Post puts requests into a queue; Run takes them from the front and carries them
 * out without holding the lock, so posting can go on meanwhile. One mutex guards the queue and
 * both flags, and one condition variable announces new work, idleness and the stop alike.
 */
#include "service/keyboard_worker.h"

#include <algorithm>

namespace tessel {

// thread_ is declared last, so the mutex, the queue and the flags exist before Run touches them.
KeyboardWorker::KeyboardWorker() : thread_([this] { Run(); }) {}

KeyboardWorker::~KeyboardWorker() { Stop(); }

void KeyboardWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    // A thread cannot join itself: a Stop called from within a request returns at once, and Run
    // leaves its loop after that request.
    if (thread_.joinable() && !OnWorkerThread()) thread_.join();
}

void KeyboardWorker::Post(Work work, std::string kind, Replaced replaced) {
    Replaced displaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        auto same = kind.empty() ? queue_.end()
                                 : std::find_if(queue_.begin(), queue_.end(),
                                                [&](const Request& r) { return r.kind == kind; });
        if (same != queue_.end()) {
            displaced = std::move(same->replaced);
            *same = Request{std::move(work), std::move(kind), std::move(replaced)};
        } else {
            queue_.push_back(Request{std::move(work), std::move(kind), std::move(replaced)});
        }
    }
    changed_.notify_all();
    // Called without the lock, so the hook may itself post or query the worker.
    if (displaced) displaced();
}

std::size_t KeyboardWorker::Queued() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

std::size_t KeyboardWorker::Outstanding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

void KeyboardWorker::WaitUntilIdle() const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Not to be waited for from within a request, whose own running_ flag stays set until it
    // returns.
    changed_.wait(lock, [this] { return stopping_ || (queue_.empty() && !running_); });
}

void KeyboardWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        Request request = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        request.work();
        request = Request{};  // what the work captured goes before the worker reports itself idle
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
    running_ = false;
    changed_.notify_all();
}

}  // namespace tessel
