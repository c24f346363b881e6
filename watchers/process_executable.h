// The executable of a local process by its id, as the rules match it: the base name of the program file, or
// the process's own short name when the file cannot be read (a process of another user).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessel {

// The base name of /proc/PID/exe (without the " (deleted)" the kernel adds to a replaced file), else the
// content of /proc/PID/comm; empty when neither can be read or pid is not a process id. procRoot is "/proc"
// except in tests.
std::string ExecutableOfProcess(uint32_t pid, const std::filesystem::path& procRoot = "/proc");

}  // namespace tessel
