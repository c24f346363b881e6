// The keyboard's active on-board profile, cached in the application context.
#pragma once

#include "base/app_context.h"
#include "device/report_transport.h"

namespace tessel {

// The cached profile; when the cache holds -1, reads the settings block and caches byte 10. -1 when the
// keyboard cannot be read (callers must not index the key table with it).
int GetActiveProfile(DeviceLink& link, AppContext& app);

// Makes profile (0..2) the keyboard's active profile: read the settings, set byte 10, write them back. Returns
// kResultDone when the keyboard took it, else the failed command's result. The cache takes the new value on
// success and becomes -1 when the write fails; a failed read writes nothing and leaves the cache as it was.
// Negative profiles, and profiles beyond the keyboard's three, send nothing and give kResultBadProfile.
int SetActiveProfile(DeviceLink& link, AppContext& app, int profile);

}  // namespace tessel
