#include "device/link_turn.h"

#include "device/keyboard_lock.h"

namespace tessel {

// The turn is first taken at the end of lock() and finally given back in GiveBackLocked(). The keyboard lock,
// shared with other processes that talk to the same keyboard, is taken at exactly these two points: once the
// in-process turn is ours, and released just before it passes on.
void LinkTurn::lock() {
    std::unique_lock lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (holder_ == self) {
        ++holds_;
        return;
    }
    const uint64_t ticket = nextTicket_++;
    while (serving_ != ticket) turnFreed_.wait_for(lock, poll_);
    holder_ = self;
    holds_ = 1;
    if (keyboardLock_ == nullptr) return;
    // Waiting for another program must not keep this mutex: other threads still ask who holds the turn. The
    // turn is this thread's meanwhile, so no one else takes it.
    KeyboardLock* keyboardLock = keyboardLock_;
    lock.unlock();
    const bool held = keyboardLock->Acquire();
    lock.lock();
    keyboardHeld_ = held;
}

void LinkTurn::unlock() {
    std::lock_guard lock(mutex_);
    GiveBackLocked();
}

void LinkTurn::GiveBackLocked() {
    if (holder_ != std::this_thread::get_id() || holds_ == 0) return;  // not ours to give back
    if (--holds_ > 0) return;
    if (keyboardLock_ != nullptr && keyboardHeld_) keyboardLock_->Release();
    keyboardHeld_ = true;
    holder_ = std::thread::id();
    sequences_ = 0;
    ++serving_;
    turnFreed_.notify_all();
}

void LinkTurn::KeepForSequence() {
    std::lock_guard lock(mutex_);
    if (holder_ != std::this_thread::get_id()) return;
    ++holds_;
    ++sequences_;
}

bool LinkTurn::ReleaseSequence() {
    std::lock_guard lock(mutex_);
    if (holder_ != std::this_thread::get_id() || sequences_ == 0) return false;
    --sequences_;
    GiveBackLocked();
    return true;
}

void LinkTurn::SetKeyboardLock(KeyboardLock* lock) {
    std::lock_guard guard(mutex_);
    keyboardLock_ = lock;
}

bool LinkTurn::KeyboardHeld() const {
    std::lock_guard lock(mutex_);
    return keyboardHeld_;
}

bool LinkTurn::HeldByThisThread() const {
    std::lock_guard lock(mutex_);
    return holder_ == std::this_thread::get_id();
}

int LinkTurn::Waiting() const {
    std::lock_guard lock(mutex_);
    const uint64_t asked = nextTicket_ - serving_;  // the holder's ticket is serving_ until it gives the turn back
    return static_cast<int>(holder_ == std::thread::id() ? asked : asked - 1);
}

}  // namespace tessel
