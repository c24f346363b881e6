/*
 * Keeps reads and status-write ids under one mutex. Removing a read cancels it before the registry
 * lets go of its reference; the read's thread holds its own and finishes by itself.
 */
#include "portmux/hid/request_registry.h"

#include <algorithm>

namespace tessel::hid {

uint32_t RequestRegistry::NextId() {
    std::lock_guard lock(mutex_);
    // After 4294967295 the counter wraps to 0 and is stepped on to 1.
    if (++lastId_ == 0) ++lastId_;
    return lastId_;
}

void RequestRegistry::AddRead(std::shared_ptr<ReadRequest> read) {
    std::lock_guard lock(mutex_);
    reads_.push_back(std::move(read));
}

void RequestRegistry::AddStatusWrite(uint32_t id) {
    std::lock_guard lock(mutex_);
    statusWrites_.push_back(id);
}

bool RequestRegistry::Remove(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto read = std::find_if(reads_.begin(), reads_.end(), [&](const auto& r) { return r->Id() == id; });
    if (read != reads_.end()) {
        (*read)->Cancel();
        reads_.erase(read);
        return true;
    }
    return std::erase(statusWrites_, id) > 0;
}

void RequestRegistry::RemoveAll() {
    std::lock_guard lock(mutex_);
    for (const auto& read : reads_) read->Cancel();
    reads_.clear();
    statusWrites_.clear();
}

}  // namespace tessel::hid
