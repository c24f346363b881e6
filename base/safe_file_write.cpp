#include "base/safe_file_write.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tessel {
namespace {

namespace fs = std::filesystem;

int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// A name beside target that no other writer of this process or another one uses at the same moment.
fs::path TemporaryNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".tmp" + std::to_string(ProcessId()) + "_" +
                       std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#if !defined(_WIN32)
    if (fsync(fileno(file)) != 0) {
        return false;
    }
#endif
    return true;
}

// Follows a symbolic link to the file it names; anything else is its own target.
fs::path ResolveTarget(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        fs::path resolved = fs::weakly_canonical(path, error);
        if (!error) {
            return resolved;
        }
    }
    return path;
}

}  // namespace

bool ReplaceFileContent(const fs::path& path, std::string_view bytes) { return ReplaceFileContent(path, {bytes}); }

bool ReplaceFileContent(const fs::path& path, std::initializer_list<std::string_view> pieces) {
    const fs::path target = ResolveTarget(path);
    const fs::path temporary = TemporaryNameFor(target);

    std::FILE* file = std::fopen(temporary.string().c_str(), "wbx");  // "x": never reuse an existing file
    if (file == nullptr) {
        return false;
    }
    bool written = true;
    for (std::string_view piece : pieces) {
        written = written && (piece.empty() || std::fwrite(piece.data(), 1, piece.size(), file) == piece.size());
    }
    written = FlushToDisk(file) && written;
    written = (std::fclose(file) == 0) && written;

    std::error_code error;
    if (written) {
        // Keep the permissions of the file being replaced.
        fs::file_status previous = fs::status(target, error);
        if (!error && fs::exists(previous)) {
            fs::permissions(temporary, previous.permissions(), error);
        }
        error.clear();
        fs::rename(temporary, target, error);
        if (!error) {
            return true;
        }
    }
    fs::remove(temporary, error);
    return false;
}

}  // namespace tessel
