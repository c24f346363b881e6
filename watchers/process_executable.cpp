#include "watchers/process_executable.h"

#include <fstream>
#include <system_error>

namespace tessel {

namespace {

// What the kernel appends to the link of a program file that was replaced or removed while it ran.
constexpr std::string_view kDeletedSuffix = " (deleted)";
// A process's short name holds at most 15 characters; more is read as damage.
constexpr std::size_t kMaxCommLength = 64;

std::string FromExeLink(const std::filesystem::path& link) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(link, ec).string();
    if (ec || target.empty()) return {};
    if (target.size() > kDeletedSuffix.size() && target.ends_with(kDeletedSuffix))
        target.resize(target.size() - kDeletedSuffix.size());
    return std::filesystem::path(target).filename().string();
}

std::string FromComm(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string name(kMaxCommLength + 1, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    name.resize(static_cast<std::size_t>(in.gcount()));
    if (name.size() > kMaxCommLength) return {};
    while (!name.empty() && (name.back() == '\n' || name.back() == '\0')) name.pop_back();
    return name;
}

}  // namespace

std::string ExecutableOfProcess(uint32_t pid, const std::filesystem::path& procRoot) {
    // Process ids are positive and below 2^22 on Linux; 0 is "unknown" in _NET_WM_PID.
    constexpr uint32_t kMaxPid = 1u << 22;
    if (pid == 0 || pid > kMaxPid) return {};
    const std::filesystem::path folder = procRoot / std::to_string(pid);
    if (std::string name = FromExeLink(folder / "exe"); !name.empty()) return name;
    return FromComm(folder / "comm");
}

}  // namespace tessel
