// Keeps count of the library's threads and the callbacks they are running, so that End can wait for the
// threads and the process exit never runs a callback into a program that is tearing itself down.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tessel::hid {

class ThreadGate {
public:
    // The one gate of the process; never destroyed, so threads may use it while the process exits.
    static ThreadGate& Instance();

    // Starts a detached library thread running body. The thread is counted from before it starts until body
    // returns, so End never misses one that is about to start.
    void Launch(std::function<void()> body);

    // A thread asks before each callback; false once the gate is closed.
    bool BeginCallback();
    void EndCallback();

    // Refuses new callbacks from now on and waits up to grace for the ones running to return. Used at exit.
    void Close(std::chrono::milliseconds grace);

    // Waits up to limit until no library thread other than the caller runs; true when they all ended.
    bool WaitForThreads(std::chrono::milliseconds limit);

    // True on threads the library started.
    static bool OnLibraryThread();

private:
    ThreadGate() = default;
    void ThreadEnded();

    std::mutex mutex_;
    std::condition_variable changed_;
    int threads_ = 0;
    int callbacks_ = 0;
    bool closed_ = false;
};

}  // namespace tessel::hid
