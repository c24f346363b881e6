// The command line of tesselctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessel::cli {

struct Options {
    bool simulate = false;  // use the simulated keyboard beside the program
    bool help = false;
    bool json = false;    // dump: machine-readable output
    std::string command;  // info, profile, backup, restore, check, dump
    std::vector<std::string> arguments;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // wrong usage, in one line
};

ParseResult ParseOptions(const std::vector<std::string>& args);

// The help text: of one command, or of the whole tool when command is empty or unknown.
std::string HelpText(const std::string& command);

}  // namespace tessel::cli
