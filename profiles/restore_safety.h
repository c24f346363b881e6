// The copy of the keyboard's configuration that restore makes before it sends anything, so that a restore that
// stops part-way, or one the user regrets, can be undone with one more restore. tesselctl and the running program
// both make it.
#pragma once

#include <filesystem>
#include <string>

#include "profiles/keyboard_backup.h"

namespace tessel {

inline constexpr const char* kBeforeRestoreFile = "before-restore.fwc";
inline constexpr const char* kEarlierCopySuffix = ".1";  // the copy before the latest one

// The state folder: $XDG_STATE_HOME/tessel when that is an absolute path, else
// $HOME/.local/state/tessel; empty when neither gives an absolute folder.
std::filesystem::path StateFolder(const char* xdgStateHome, const char* home);

// Saves the keyboard's configuration as folder/before-restore.fwc; an earlier copy becomes before-restore.fwc.1
// only once the new one is complete. Returns the file saved, or an empty path with error set to one line.
std::filesystem::path SaveBeforeRestore(KeyboardReadContext& context, const std::filesystem::path& folder,
                                        std::string& error);

}  // namespace tessel
