// Sending the applied snapshot to the keyboard: the macro area and the key blocks of one or all profiles.
#pragma once

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "config/key_entry.h"
#include "device/report_transport.h"

namespace tessel {

// What a download needs besides the configuration sets.
struct DownloadContext {
    DeviceLink& link;
    AppContext& app;                 // macro capacity and the active-profile cache
    const KeyMatrix& defaultMatrix;  // the keyboard's default key matrix (all zero until first read)
    UserPrompt& prompt;
    const TextSource& texts;
};

// The key block a profile block of the snapshot becomes: each position's default entry, replaced by the
// translation of the record of the position's default key.
KeyMatrix TranslateProfileBlock(std::span<const KeyRecord, kRecordsPerBlock> block, std::span<const MacroRecord> macros,
                                const KeyMatrix& defaultMatrix);

// Sends the applied snapshot: checks the macro area against the capacity ("EXTRA_MACRO_TOO_LONG" and nothing
// sent when even the nameless area does not fit), then BeginUpdate, the macro area (with names when they fit,
// else without, followed by "EXTRA_PROFILE_SPACE_TIGHT"), the key block of the active profile or of all three,
// EndUpdate. Returns 1 when the last key-block write succeeded, else 0. Takes AppliedConfigLock.
int DownloadKeysAndMacros(ConfigSets& sets, DownloadContext& context, bool allProfiles);

}  // namespace tessel
