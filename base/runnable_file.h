// Whether a chosen file is a program that can be started: it exists, is a regular file and may be run by the
// user. Checked before anything is sent to the keyboard, so a file that cannot run never strands it.
#pragma once

#include <filesystem>

namespace tessel {

enum class RunnableCheck {
    Missing,      // empty path, nothing there, or not a regular file
    NotRunnable,  // a regular file the user may not run
    Runnable,
};

// On Windows a program is a ".exe" file; elsewhere any file the user has execute permission on.
RunnableCheck CheckRunnableFile(const std::filesystem::path& path);

}  // namespace tessel
