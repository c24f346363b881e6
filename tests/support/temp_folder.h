// A fresh folder under the system's temporary folder, removed with everything in it when the test ends, and
// helpers to write and read fixture files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace tessel::test {

// Writes text to a file, making its parent folders first; replaces what was there.
inline void WriteText(const std::filesystem::path& path, std::string_view text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

class TempFolder {
public:
    TempFolder() {
        // The process id keeps parallel test programs apart, the counter the folders of one program.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tessel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // A test may have taken away the folder's permissions to provoke failed writes.
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file in the folder (name may hold subfolders); nothing is created.
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // Writes a file in the folder, making its subfolders, and returns its path.
    std::string Write(std::string_view name, std::string_view content) const {
        const std::string path = File(name);
        WriteText(path, content);
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tessel::test
