/*
 * Tries the session's runtime folder first, then a per-user folder it creates itself. Either one
 * must pass the same ownership and mode check before it is returned.
 */
#include "base/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace tessel {

bool IsPrivateFolderOfMine(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test.
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string PrivateRuntimeFolder(std::string* error, const std::string& fallbackParent) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolderOfMine(runtime)) return runtime;
    const std::string fallback =
        (std::filesystem::path(fallbackParent) / ("tessel-" + std::to_string(geteuid()))).string();
    // A folder that already exists is accepted here, but its owner and mode are unknown until the
    // check below.
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = "Cannot create the private folder " + fallback + ": " + std::strerror(errno) + ".";
        return {};
    }
    if (!IsPrivateFolderOfMine(fallback)) {
        if (error) *error = "The folder " + fallback + " is not a private folder of this user.";
        return {};
    }
    return fallback;
}

}  // namespace tessel
