// A per-run folder for everything a started program writes (its runtime folder, settings, state and the
// simulated keyboard's memory), so that a benchmark leaves the user's own files alone; removed when this goes.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tessel::bench {

class ProgramSandbox {
public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    // The variables that point the program at the sandbox, and keep its error dialog from waiting for a click.
    std::map<std::string, std::string> Environment() const;

private:
    std::filesystem::path root_;
};

}  // namespace tessel::bench
