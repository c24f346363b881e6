/*
 * Picks the state folder and keeps the two latest copies of the keyboard's configuration there; a
 * new copy is written under its own name first and takes the final name by renaming, so a failed
 * read leaves the earlier copies untouched.
 */
#include "profiles/restore_safety.h"

namespace tessel {

namespace {

constexpr const char* kFreshCopySuffix = ".new";  // the new copy while it is written

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path result = path;
    // += extends the file name itself, where / would add a folder level.
    result += suffix;
    return result;
}

}  // namespace

std::filesystem::path StateFolder(const char* xdgStateHome, const char* home) {
    // An empty or relative value fails the test on its first character, and HOME is tried next.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/') return std::filesystem::path(xdgStateHome) / "tessel";
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / "tessel";
    return {};
}

std::filesystem::path SaveBeforeRestore(KeyboardReadContext& context, const std::filesystem::path& folder,
                                        std::string& error) {
    const std::filesystem::path copy = folder / kBeforeRestoreFile;
    const std::filesystem::path fresh = WithSuffix(copy, kFreshCopySuffix);
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || BuildImageFileFromKeyboard(context, fresh) != 1) {
        error = "The keyboard's configuration could not be saved to " + copy.string() +
                " before the restore, so nothing was sent.";
        return {};
    }
    // A missing copy leaves failure clear, so the first run goes straight to the second rename. If
    // this rename fails, the next is skipped and the latest copy keeps its name.
    if (std::filesystem::exists(copy, failure))
        std::filesystem::rename(copy, WithSuffix(copy, kEarlierCopySuffix), failure);
    if (!failure) std::filesystem::rename(fresh, copy, failure);
    if (failure) {
        std::filesystem::remove(fresh, failure);
        error = "The keyboard's configuration could not be kept in " + copy.string() +
                " before the restore, so nothing was sent.";
        return {};
    }
    return copy;
}

}  // namespace tessel
