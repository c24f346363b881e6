/*
 * Searches the working macros under their lock; a position may be outdated afterwards unless the
 * caller holds the lock too.
 */
#include "config/config_locks.h"

namespace tessel {

int FindMacroIndex(ConfigSets& sets, uint16_t macroId) {
    const ConfigLock lock(sets.WorkingConfigLock);
    return FindMacroIndex(sets.WorkingConfig.macros, macroId);
}

uint16_t MacroIdAt(ConfigSets& sets, int position) {
    const ConfigLock lock(sets.WorkingConfigLock);
    return MacroIdAt(sets.WorkingConfig.macros, position);
}

}  // namespace tessel
