// Loading the keyboard's configuration into the working image when a keyboard arrives: read into the profile
// cache file, then loaded from it, with the default image whenever that cannot be done.
#pragma once

#include "base/app_context.h"
#include "base/text_source.h"
#include "config/config_locks.h"
#include "config/key_mark_sink.h"
#include "device/device_presence.h"
#include "device/report_transport.h"
#include "profiles/user_colour_files.h"

namespace tessel {

struct ProfileLoadContext {
    ConfigSets& sets;
    DeviceLink& link;
    AppContext& app;                    // the active-profile cache
    DefaultMatrixStore& defaultMatrix;  // keys equal to their default entry load as default
    const UserColourFiles& userFiles;   // the per-user folder that holds the cache file
    const TextSource& texts;
    KeyMarkSink& keys;  // the key buttons' marks and tooltips, and the pending-changes flag
    bool gKeyBankB = false;
};

// Reads the active profile's configuration from the keyboard into the profile cache file and loads it into
// WorkingConfig; the default image when there is no active profile, the default matrix was never read (every
// key would look assigned), the keyboard read fails or the file does not load. A failed read leaves the cache
// file as it was. Then refreshes the key buttons from the active profile's block (block 0 while it is unknown)
// and, unless keepApply, clears the pending-changes flag. Returns 1 when the keyboard's configuration was
// loaded, 0 when the default image was installed instead.
int LoadProfileFromKeyboard(ProfileLoadContext& context, bool keepApply);

}  // namespace tessel
