#include "bench/window/lock_holder.h"

#include "device/keyboard_lock.h"

namespace tessel::bench {

namespace {

// The name the other program's lock file records.
constexpr const char* kOtherProgram = "keymapper";

}  // namespace

LockHolder::LockHolder(std::filesystem::path lockFile, std::chrono::milliseconds span)
    : lockFile_(std::move(lockFile)), span_(span), thread_([this] { Run(); }) {}

LockHolder::~LockHolder() { thread_.join(); }

void LockHolder::Run() {
    // A lock of its own on the same file: flock keeps two open files apart even within one process.
    KeyboardLock lock(lockFile_, kOtherProgram);
    if (lock.Acquire()) {
        held_.store(true);
        std::this_thread::sleep_for(span_);
        lock.Release();
    } else {
        failed_.store(true);
    }
    ended_.store(true);
}

}  // namespace tessel::bench
