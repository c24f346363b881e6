/*
 * Finds the running executable through the /proc/self/exe link and splits its path into folder and
 * file name, each with a fallback when the link cannot be read.
 */
#include "base/program_folder.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>

namespace tessel {

namespace {

std::optional<std::filesystem::path> ExecutablePath() {
    std::array<char, 4096> buffer{};
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::nullopt;
    // readlink adds no terminator, so the string is built from the returned length.
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

}  // namespace

std::string ProgramDirectory() {
    const auto path = ExecutablePath();
    return path ? path->parent_path().string() : ".";
}

std::string ExecutableName() {
    const auto path = ExecutablePath();
    return path ? path->filename().string() : "tessel";
}

}  // namespace tessel
