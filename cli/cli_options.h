// The command line of tesselctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessel::cli {

struct Options {
    bool simulate = false;  // use the simulated keyboard beside the program
    bool json = false;      // dump: machine-readable output
    std::string command;    // info, profile, backup, restore, diff, check, dump, export, import
    std::vector<std::string> arguments;
    std::string output;  // export, import: the file to write (-o)
    std::string trace;   // keyboard commands: the file that receives the trace of the reports (--trace)
};

struct ParseResult {
    std::optional<Options> options;  // set when a command is to run
    int exitCode = 0;                // otherwise the exit status: 0 after help, 2 after wrong usage
    std::string out;                 // text for standard output: the help asked for
    std::string error;               // wrong usage, in one line
    std::string helpCommand;         // after wrong usage: the command that shows the right one
};

// Parses the arguments after the program name. --help (or -h), before or after a command, gives that help.
ParseResult ParseOptions(const std::vector<std::string>& args);

}  // namespace tessel::cli
