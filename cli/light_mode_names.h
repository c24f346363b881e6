// The user modes tesselctl light --mode names: the per-user light-mode files where the window keeps them, and a
// mode named by the name the window's list shows.
#pragma once

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "profiles/user_colour_files.h"

namespace tessel::cli {

UserColourFiles LightModeFiles();

// When changes name a user mode by its name, sets changes.mode to the mode of profile with that name; false,
// after one line saying so, when none of its four modes has it.
bool ResolveModeName(CommandEnv& env, int profile, LightChanges& changes);

}  // namespace tessel::cli
