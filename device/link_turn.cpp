#include "device/link_turn.h"

namespace tessel {

// The turn is first taken at the end of lock() and finally given back in GiveBackLocked(). A lock shared
// with other processes that talk to the same keyboard belongs at exactly these two points: taken once the
// in-process turn is ours, released just before it passes on.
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
}

void LinkTurn::unlock() {
    std::lock_guard lock(mutex_);
    GiveBackLocked();
}

void LinkTurn::GiveBackLocked() {
    if (holder_ != std::this_thread::get_id() || holds_ == 0) return;  // not ours to give back
    if (--holds_ > 0) return;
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
