// Backing the whole configuration up to a file, and restoring it from one, which also sends it to the keyboard.
#pragma once

#include <filesystem>

#include "config/key_download.h"

namespace tessel {

// Saves the working configuration to path (under WorkingConfigLock). Returns 1 when written, else 0; a failed
// save leaves any previous file as it was.
int BackupConfiguration(ConfigSets& sets, const std::filesystem::path& path);

enum class RestoreResult {
    Restored,  // loaded, cache updated when it exists, and sent to the keyboard
    Refused,   // the file is not a usable configuration file; nothing changed
    NotSent,   // loaded, but sending it to the keyboard failed
};

// The restore: the file must pass the restore-time test (a bad header shows "PROFILE_FORMAT_ERROR" with the
// path; every refusal then shows "MAIN_PROMPT_INPORT"). A refused file leaves the working configuration and the
// keyboard as they were. A usable file replaces the working configuration under WorkingConfigLock (its source
// becomes "file"), is saved to the profile cache when that file exists, and is sent to the keyboard with all
// three profiles. The caller refreshes the key buttons and clears its pending-changes flag.
RestoreResult RestoreConfiguration(ConfigSets& sets, DownloadContext& context, const std::filesystem::path& path,
                                   const std::filesystem::path& cachePath);

}  // namespace tessel
