/*
 * Turns a user mode given by name into its mode number, by reading the names that the per-user
 * light-mode files hold for one profile and matching against them. The number goes into the same
 * changes.mode that the light command applies.
 */
#include "cli/light_mode_names.h"

#include <array>
#include <cstdlib>

#include "base/app_paths.h"
#include "base/program_folder.h"
#include "lighting/lighting_words.h"
#include "profiles/light_mode_file.h"

namespace tessel::cli {

UserColourFiles LightModeFiles() {
    const PerUserPaths user = BuildPerUserPaths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const FixedPaths installation = BuildFixedPaths(ProgramDirectory(), "tesselctl");
    return UserColourFilesOf(user, installation);
}

// An empty modeName leaves changes.mode as it was, so a mode already set there stays.
bool ResolveModeName(CommandEnv& env, int profile, LightChanges& changes) {
    if (changes.modeName.empty()) return true;
    const UserColourFiles files = LightModeFiles();
    std::array<std::string, kUserModeCount> names;
    for (int mode = 0; mode < kUserModeCount; ++mode)
        names[static_cast<std::size_t>(mode)] = ReadModeName(files, profile, mode);
    changes.mode = UserModeNamed(changes.modeName, names);
    if (changes.mode) return true;
    // Joins the titles with ", " before each one except the first, so the error line shows what
    // could have been given.
    std::string listed;
    for (int mode = 0; mode < kUserModeCount; ++mode)
        listed += (mode == 0 ? "" : ", ") + UserModeTitle(mode, names[static_cast<std::size_t>(mode)]);
    Fail(env, "Profile " + std::to_string(ShownProfile(profile)) + " has no user mode " + changes.modeName +
                  "; its modes are " + listed + ".");
    return false;
}

}  // namespace tessel::cli
