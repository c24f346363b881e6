// Where the per-user lighting state lives: the panel-state file, the light-mode file of each profile, and the
// light-mode template that seeds them.
#pragma once

#include <filesystem>

#include "base/app_paths.h"

namespace tessel {

// The per-user folder's files and the template that seeds them (UserColourFilesOf builds them from the paths of
// start-up).
struct UserColourFiles {
    std::filesystem::path folder;           // the per-user folder
    std::filesystem::path panelStateFile;   // folder/wskb.ini
    std::filesystem::path lightModePrefix;  // folder/UserDengColor_ ; + profile + ".userd"
    std::filesystem::path templateFile;     // program folder/Skins/UserDengColor_3.userd
};

// Folder, panel-state file and light-mode prefix of the per-user paths; the template of the installation.
UserColourFiles UserColourFilesOf(const PerUserPaths& user, const FixedPaths& installation);

// The template: the skin's colour prefix + 3 + ".userd".
std::filesystem::path LightModeTemplateFile(const std::filesystem::path& templatePrefix);
// The light-mode file of a profile (any number; callers check the range).
std::filesystem::path LightModeFile(const UserColourFiles& files, int profile);

// Creates the per-user folder (owner-only access) when it is missing and then seeds the light-mode files of profiles 0..2 with
// copies of the template (empty files when there is no template). A folder that exists is left as it is.
// False when the folder neither exists nor can be created, or a file could not be seeded.
bool EnsureUserDataFolder(const UserColourFiles& files);

// Replaces the light-mode file of profile (0..2) with a copy of the template (an empty file when there is
// none), through a temporary file so that a failed copy leaves the old file. False on failure or for a profile
// out of range.
bool ResetUserModes(const UserColourFiles& files, int profile);

}  // namespace tessel
