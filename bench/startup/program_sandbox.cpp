/*
 * Makes a temporary folder named by process id, hands out variables with paths under it and
 * deletes the tree on destruction, so the object must outlive the started program.
 */
#include "program_sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tessel::bench {

namespace {
// The runtime folder must be the user's alone, as the program checks.
constexpr mode_t kPrivateFolder = 0700;
}  // namespace

ProgramSandbox::ProgramSandbox() {
    root_ = std::filesystem::temp_directory_path() / ("tessel-visible-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "run");
    // create_directories leaves the mode to the umask, often giving 0755.
    chmod((root_ / "run").c_str(), kPrivateFolder);
}

ProgramSandbox::~ProgramSandbox() {
    // With an error_code, a failed removal does not throw from the destructor.
    std::error_code error;
    std::filesystem::remove_all(root_, error);
}

std::map<std::string, std::string> ProgramSandbox::Environment() const {
    return {{"XDG_RUNTIME_DIR", (root_ / "run").string()},        {"XDG_DATA_HOME", (root_ / "data").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},     {"XDG_STATE_HOME", (root_ / "state").string()},
            {"TESSEL_SIM_STATE", (root_ / "sim-state").string()}, {"TESSEL_NO_ERROR_DIALOG", "1"}};
}

}  // namespace tessel::bench
