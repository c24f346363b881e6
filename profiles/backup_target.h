// Where a backup of the keyboard's configuration may be written, and the writing itself, for every way a backup is
// asked for outside the window's own file dialog (tesselctl backup, directly or through the running program, and
// the bus's Backup): only a name ending in .fwc (the image file) or .json (as tesselctl export writes it), never
// the kernel's own folders, never through a symbolic link or onto anything but a regular file, and an existing
// file only when it is itself a configuration file this program reads. Nothing else is ever overwritten.
#pragma once

#include <filesystem>
#include <string>

#include "profiles/keyboard_backup.h"

namespace tessel {

// Why path may not be a configuration file asked for by name: one line naming it (a path under /proc, /sys or
// /dev); empty when it may. Both backups and restores keep to this.
std::string SystemPathRefusal(const std::filesystem::path& path);

// Why a backup may not be written to path: one line naming it; empty when it may.
std::string BackupTargetRefusal(const std::filesystem::path& path);

// Checks path, reads the keyboard's configuration and writes it there whole (the image file, or its JSON for a
// .json name); a failure changes nothing and is one line in error.
bool SaveKeyboardBackup(KeyboardReadContext& context, const std::filesystem::path& path, std::string& error);

}  // namespace tessel
