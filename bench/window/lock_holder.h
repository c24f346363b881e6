// Another program that keeps the keyboard (a key mapper, tesselctl --direct): on a thread of its own it takes the
// lock other programs honour, keeps it for a span and lets it go.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tessel::bench {

class LockHolder {
public:
    // Starts at once: Held() tells when the lock is taken.
    LockHolder(std::filesystem::path lockFile, std::chrono::milliseconds span);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_.load(); }
    // The span is over and the lock let go (or it could not be taken).
    bool Ended() const { return ended_.load(); }
    bool Failed() const { return failed_.load(); }

private:
    void Run();

    const std::filesystem::path lockFile_;
    const std::chrono::milliseconds span_;
    std::atomic<bool> held_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace tessel::bench
