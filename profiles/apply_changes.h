// The save and download of the main window's Apply: the working configuration goes to the profile cache file and
// the active profile's keys and macros go to the keyboard.
#pragma once

#include <filesystem>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "device/device_presence.h"
#include "device/report_transport.h"
#include "profiles/backup_restore.h"

namespace tessel {

// What an Apply works on. It may run on a thread other than the window's: everything here is either locked
// (the configuration sets, the matrix store), atomic (the application context) or serialised by the link's
// reply slot; the prompt and the texts must be usable from that thread.
struct ApplyContext {
    ConfigSets& sets;
    DeviceLink& link;
    AppContext& app;                    // macro capacity and the active-profile cache
    DefaultMatrixStore& defaultMatrix;  // asked for again here while it is unknown
    UserPrompt& prompt;
    const TextSource& texts;
    std::filesystem::path cachePath;  // the profile cache file (GetProfileCachePath)
};

// Under WorkingConfigLock: saves the working configuration to the cache file (only when that file exists) and
// sends the applied snapshot of the keyboard's active profile (BuildAppliedSnapshot). True when both succeeded;
// the caller then clears its pending-changes flag.
//
// Nothing is saved or sent while the keyboard's default key matrix is unknown: against an unread matrix every
// key left at its default would be sent as 0,0,0 and go dead. The keyboard is asked for the matrix once more
// first; when it still does not give it, "MAIN_DEFAULT_MATRIX_PROMPT" is shown and the result is false.
//
// Nor is a fallback (the default image put in place when the keyboard's configuration could not be read): sending
// its empty key block and macro area would wipe the keyboard. The keyboard is read again instead, and nothing is
// sent: true when it could be read (the working configuration is then the keyboard's own and the caller redraws
// the key buttons), else "MAIN_CONFIG_NOT_READ_PROMPT" is shown and the result is false.
bool ApplyPendingChanges(ApplyContext& context);

// The window's restore of a backup file: RestoreConfiguration (the same path as tesselctl's), under the same rule
// for the default key matrix as Apply; with the matrix unknown nothing is loaded or sent, the message is shown and
// the file counts as refused.
RestoreResult RestoreFromFile(ApplyContext& context, const std::filesystem::path& file);

}  // namespace tessel
