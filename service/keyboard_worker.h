// The one thread on which the running program talks to the keyboard. Requests run in the order they were
// posted, each as a unit; a request posted with a kind replaces a request of the same kind that has not started
// yet (the latest slider position, the latest frame of colours), so a burst of changes never piles up behind a
// slow keyboard.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tessel {

class KeyboardWorker {
public:
    using Work = std::function<void()>;
    // Called with the replaced request's work when a newer one of its kind takes its place (on the posting
    // thread), so that whoever waits for it can be told.
    using Replaced = std::function<void()>;

    KeyboardWorker();
    // Lets the running request finish and drops the ones not started (their replaced hooks are not called).
    ~KeyboardWorker();
    KeyboardWorker(const KeyboardWorker&) = delete;
    KeyboardWorker& operator=(const KeyboardWorker&) = delete;

    // Queues work. With a kind, a queued request of that kind that has not started is replaced in its place
    // in the queue, and its replaced hook runs.
    void Post(Work work, std::string kind = {}, Replaced replaced = {});
    // Requests queued and not yet started.
    std::size_t Queued() const;
    // Requests posted and not yet finished (the running one included).
    std::size_t Outstanding() const;
    bool OnWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Blocks until every request posted so far has finished (tests, and the end of the program).
    void WaitUntilIdle() const;
    // Takes no more requests, drops the ones not started and returns once the running one has finished: what the
    // requests work on may be freed then.
    void Stop();

private:
    struct Request {
        Work work;
        std::string kind;
        Replaced replaced;
    };
    void Run();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Request> queue_;
    bool running_ = false;  // a request is being carried out
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tessel
