/*
 * Runs one thread for as long as uncancelled reads exist. Watch and Nudge only change state or
 * signal; the thread cycles through TakeLiveState, CountFor and WaitForNews, and works on a copy
 * of the read list so that MatchingPaths runs without the mutex. Results go back through
 * ReadRequest::ReportCount, which wakes the thread of that read.
 */
#include "portmux/hid/presence_monitor.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "portmux/hid/device_events.h"
#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"
#include "portmux/hid/thread_gate.h"

namespace tessel::hid {

namespace {

// Counts once per distinct interface, then tells every read of that interface.
void CountFor(const std::vector<std::shared_ptr<ReadRequest>>& reads) {
    std::vector<std::pair<InterfaceFilter, uint32_t>> counted;
    for (const auto& read : reads) {
        // Three reads of which two have equal filters cost two MatchingPaths calls, and the equal
        // ones are told the same number.
        auto it = std::find_if(counted.begin(), counted.end(),
                               [&](const auto& entry) { return entry.first == read->Filter(); });
        if (it == counted.end()) {
            const auto count = static_cast<uint32_t>(MatchingPaths(read->Filter()).size());
            it = counted.insert(counted.end(), {read->Filter(), count});
        }
        read->ReportCount(it->second);
    }
}

std::vector<HidIdentity> IdentitiesOf(const std::vector<std::shared_ptr<ReadRequest>>& reads) {
    std::vector<HidIdentity> identities;
    for (const auto& read : reads) {
        const HidIdentity identity{read->Filter().vendor, read->Filter().product};
        if (std::find(identities.begin(), identities.end(), identity) == identities.end()) {
            identities.push_back(identity);
        }
    }
    return identities;
}

}  // namespace

void PresenceMonitor::Watch(std::shared_ptr<ReadRequest> read) {
    std::lock_guard lock(mutex_);
    reads_.push_back(std::move(read));
    // The signal alone makes WaitForNews return false; this flag is what makes Run count for the
    // new read.
    added_ = true;
    if (running_) {
        wake_.Signal();
        return;
    }
    running_ = true;
    ThreadGate::Instance().Launch([this] { Run(); });
}

void PresenceMonitor::Nudge() { wake_.Signal(); }

PresenceMonitor::LiveState PresenceMonitor::TakeLiveState() {
    std::lock_guard lock(mutex_);
    std::erase_if(reads_, [](const auto& read) { return read->Cancelled(); });
    // Cleared under the lock Watch takes: a read added concurrently is either seen in this pass or
    // finds running_ false and launches a new thread.
    if (reads_.empty()) running_ = false;
    LiveState state{reads_, added_};
    added_ = false;
    return state;
}

void PresenceMonitor::Run() {
    // Subscribed before the first count, so no arrival falls between the two.
    DeviceEvents events;
    bool count = true;
    for (;;) {
        const LiveState live = TakeLiveState();
        if (live.reads.empty()) return;
        if (count || live.added) CountFor(live.reads);
        count = WaitForNews(events, live.reads);
    }
}

bool PresenceMonitor::WaitForNews(DeviceEvents& events, const std::vector<std::shared_ptr<ReadRequest>>& reads) {
    pollfd fds[2] = {{wake_.Descriptor(), POLLIN, 0}, {events.Descriptor(), POLLIN, 0}};
    const int ready = poll(fds, 2, events.Available() ? -1 : static_cast<int>(kPresencePoll.count()));
    if (ready == 0) return true;  // the timer of a monitor without events
    if (ready < 0) {
        // An interrupted sleep is no news: Run takes the list again and counts only if a read was
        // added.
        if (errno == EINTR) return false;
        // Out of kernel memory: a pause keeps the thread from spinning.
        std::this_thread::sleep_for(kPresencePoll);
        return true;
    }
    // Cleared before Run looks at the list again, so a signal sent from here on makes the next
    // poll return at once.
    if (fds[0].revents != 0) wake_.Clear();
    if (fds[1].revents & POLLNVAL) {
        events.Close();  // from now on the timer
        return true;
    }
    return fds[1].revents != 0 && events.TakeEvents(IdentitiesOf(reads));
}

}  // namespace tessel::hid
