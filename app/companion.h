// The companion program beside the program, started detached at every start. A missing companion is not
// an error.
#pragma once

#include <filesystem>

namespace tessel {

// Starts the program when it exists and may be run; returns whether it was started (callers ignore it).
bool StartCompanion(const std::filesystem::path& program);

}  // namespace tessel
