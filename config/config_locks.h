// The two configuration sets of the program and their recursive locks. Order: WorkingConfigLock before
// AppliedConfigLock, never the other way round.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "config/configuration_set.h"
#include "config/configuration_source.h"

namespace tessel {

struct ConfigSets {
    ConfigurationSet WorkingConfig;  // what the editors change; guarded by WorkingConfigLock
    ConfigurationSet AppliedConfig;  // the snapshot of the last Apply; guarded by AppliedConfigLock
    std::recursive_mutex WorkingConfigLock;
    std::recursive_mutex AppliedConfigLock;
    // Where WorkingConfig came from: changed together with it, under WorkingConfigLock; read without the lock.
    // Until the keyboard's configuration has been read the working image is a fallback.
    std::atomic<ConfigurationSource> WorkingSource{ConfigurationSource::Fallback};
};

using ConfigLock = std::unique_lock<std::recursive_mutex>;

// Both locks, taken in their order.
class BothConfigLocks {
public:
    explicit BothConfigLocks(ConfigSets& sets) : working_(sets.WorkingConfigLock), applied_(sets.AppliedConfigLock) {}

private:
    ConfigLock working_;
    ConfigLock applied_;
};

// Under WorkingConfigLock: the position of the first working macro with this id (0 when none), and the id
// at a position (0 outside the list).
int FindMacroIndex(ConfigSets& sets, uint16_t macroId);
uint16_t MacroIdAt(ConfigSets& sets, int position);

}  // namespace tessel
