/*
 * Sorts a path in two steps: whether it is a regular file, then whether it counts as a program, by
 * extension on Windows and by execute permission elsewhere.
 */
#include "base/runnable_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace tessel {

namespace {

bool MayRun(const std::filesystem::path& path) {
#if defined(_WIN32)
    std::string extension = path.extension().string();
    // Lower-casing makes "TOOL.EXE" match too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".exe";
#else
    // The system's own answer for this user, which also covers ownership, groups and access lists.
    return ::access(path.c_str(), X_OK) == 0;
#endif
}

}  // namespace

RunnableCheck CheckRunnableFile(const std::filesystem::path& path) {
    if (path.empty()) return RunnableCheck::Missing;
    // With an error code the query does not throw; a failed one reads as false, so Missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return RunnableCheck::Missing;
    return MayRun(path) ? RunnableCheck::Runnable : RunnableCheck::NotRunnable;
}

}  // namespace tessel
