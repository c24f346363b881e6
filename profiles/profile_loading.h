// Loading the keyboard's configuration into the working image: when a keyboard arrives, read into the profile
// cache file and loaded from it, with the default image (a fallback) whenever that cannot be done; and read again
// later in place of such a fallback.
#pragma once

#include <filesystem>
#include <optional>

#include "base/app_context.h"
#include "base/text_source.h"
#include "config/config_locks.h"
#include "config/key_entry.h"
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
// WorkingConfig (source "keyboard"); the default image (source "fallback") when there is no active profile, the
// default matrix was never read (every key would look assigned), the keyboard read fails or the file does not
// load. A failed read leaves the cache file as it was. Then refreshes the key buttons from the active profile's
// block (block 0 while it is unknown) and, unless keepApply, clears the pending-changes flag. Returns 1 when the
// keyboard's configuration was loaded, 0 when the default image was installed instead.
int LoadProfileFromKeyboard(ProfileLoadContext& context, bool keepApply);

// What reading the keyboard's configuration again needs: nothing of the window, so that Apply's worker thread
// can do it.
struct ConfigurationReadContext {
    ConfigSets& sets;
    DeviceLink& link;
    AppContext& app;                    // the active-profile cache
    DefaultMatrixStore& defaultMatrix;  // asked for again here while it is unknown
    const TextSource& texts;
    std::filesystem::path cachePath;  // the profile cache file (GetProfileCachePath)
};

// Reads the keyboard's configuration again, in place of a fallback: the default key matrix is asked for first
// when it was never read, then the active profile's configuration is read into the cache file and replaces
// WorkingConfig (source "keyboard"). True when done; on false WorkingConfig and its source are as they were. The
// caller redraws the key buttons.
bool ReadConfigurationAgain(ConfigurationReadContext& context);

// The stored default matrix; while it has never been read it is asked for again, and nothing comes back when the
// keyboard still does not give it.
std::optional<KeyMatrix> KnownDefaultMatrix(DeviceLink& link, DefaultMatrixStore& store);

}  // namespace tessel
