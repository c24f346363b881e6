/*
 * One mutex and one condition variable serve two counts, running threads and running callbacks.
 * Each decrease notifies, and Close and WaitForThreads sleep until their count has fallen far
 * enough or their time is up.
 */
#include "portmux/hid/thread_gate.h"

#include <thread>
#include <utility>

namespace tessel::hid {

namespace {

// Set once per launched thread, so that a wait begun on such a thread can leave the caller out of
// the count.
thread_local bool libraryThread = false;

}  // namespace

ThreadGate& ThreadGate::Instance() {
    static auto* gate = new ThreadGate;
    return *gate;
}

void ThreadGate::Launch(std::function<void()> body) {
    {
        std::lock_guard lock(mutex_);
        ++threads_;
    }
    std::thread([this, body = std::move(body)] {
        libraryThread = true;
        body();
        ThreadEnded();
    }).detach();
}

void ThreadGate::ThreadEnded() {
    std::lock_guard lock(mutex_);
    --threads_;
    changed_.notify_all();
}

bool ThreadGate::BeginCallback() {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++callbacks_;
    return true;
}

void ThreadGate::EndCallback() {
    std::lock_guard lock(mutex_);
    --callbacks_;
    changed_.notify_all();
}

void ThreadGate::Close(std::chrono::milliseconds grace) {
    std::unique_lock lock(mutex_);
    closed_ = true;
    // A callback running on the calling thread cannot end while we wait here.
    const int own = libraryThread ? 1 : 0;
    // Returns after grace even if callbacks still run; closed_ is not reset, so BeginCallback
    // keeps refusing.
    changed_.wait_for(lock, grace, [&] { return callbacks_ <= own; });
}

bool ThreadGate::WaitForThreads(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The caller's own thread stays counted until its body returns, so waiting for 0 would use up
    // the whole limit.
    const int own = libraryThread ? 1 : 0;
    return changed_.wait_for(lock, limit, [&] { return threads_ <= own; });
}

bool ThreadGate::OnLibraryThread() { return libraryThread; }

}  // namespace tessel::hid
