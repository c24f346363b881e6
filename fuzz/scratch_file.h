// A file for the fuzz targets whose readers take a path: it lives in a folder of this process on a memory-backed
// file system (/dev/shm when there is one), so each input costs a write to memory, not to disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace tessel::fuzz {

// The folder, made on first use.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        const auto made = base / ("tessel-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

// Replaces the whole content of the scratch file name with the bytes and returns its path.
inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::filesystem::path path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

// Ends the process the way libFuzzer reports a finding when a property of the reader does not hold.
inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace tessel::fuzz
