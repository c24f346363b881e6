// Whose turn it is to talk to the keyboard. One thread at a time holds the turn; threads that want it are
// served strictly in the order they asked. The holder may take it again (the exchanges inside its own update
// sequence), and an update sequence keeps it from BeginUpdate to EndUpdate, so no other thread's report can
// land between the two. With a keyboard lock set, the turn also takes the lock other programs honour, from its
// first take to its final release, so no other program's report lands in between either.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tessel {

class KeyboardLock;

class LinkTurn {
public:
    // poll: how often a waiting thread looks again even without being woken.
    explicit LinkTurn(std::chrono::milliseconds poll) : poll_(poll) {}
    LinkTurn(const LinkTurn&) = delete;
    LinkTurn& operator=(const LinkTurn&) = delete;

    // Waits for the turn (at once when this thread holds it already) and takes it. lock and unlock make the
    // turn usable with std::lock_guard, so it is given back on every way out of a scope.
    void lock();
    void unlock();

    // The holder keeps the turn past its current scope, for an update sequence it has opened.
    void KeepForSequence();
    // Ends the oldest update sequence this thread keeps the turn for; false when it keeps none (an EndUpdate
    // with no BeginUpdate of its own before it). The turn stays with the thread while it still holds it
    // otherwise (the EndUpdate itself is sent under a lock_guard).
    bool ReleaseSequence();

    // The lock shared with other programs (nullptr: none); set before the link is used, kept alive by the
    // caller for the link's life.
    void SetKeyboardLock(KeyboardLock* lock);
    // False when the holder of the turn could not get the keyboard lock: it must send nothing, the reason is in
    // the lock's Holder() and Error(). True without a keyboard lock.
    bool KeyboardHeld() const;

    bool HeldByThisThread() const;
    // Threads that have asked for the turn and not yet got it.
    int Waiting() const;

private:
    void GiveBackLocked();  // one hold less; mutex_ held

    const std::chrono::milliseconds poll_;
    mutable std::mutex mutex_;
    std::condition_variable turnFreed_;
    uint64_t nextTicket_ = 0;  // the ticket the next thread to ask draws
    uint64_t serving_ = 0;     // the ticket whose thread holds, or may now take, the turn
    std::thread::id holder_;   // no thread while the turn is free
    int holds_ = 0;            // lock() calls of the holder not yet given back, sequence holds included
    int sequences_ = 0;        // update sequences the holder keeps the turn for
    KeyboardLock* keyboardLock_ = nullptr;
    bool keyboardHeld_ = true;  // whether the current holder got the keyboard lock (true without one)
};

}  // namespace tessel
