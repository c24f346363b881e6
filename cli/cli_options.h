// The command line of tesselctl.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/profile_rules.h"

namespace tessel::cli {

// light: the changes asked for; each one not given is left as the keyboard has it.
struct LightChanges {
    // The lighting record's numbers: --profile, --speed and --mode are given in the window's and converted.
    std::optional<int> profile;     // 0..2, the profile shown and changed; the keyboard's active one when not given
    std::string effect;             // an effect number, or its name in the current language
    std::optional<int> brightness;  // 0..5
    std::optional<int> speed;       // 0..5, the keyboard's value (0 stands at the slider's right end)
    std::string direction;          // left or right
    std::string colour;             // RRGGBB, hexadecimal
    std::optional<int> preset;      // colour preset 1..8
    std::optional<int> mode;        // user mode 0..3: made the profile's mode, its key colours sent
    std::string modeName;           // instead of mode: the mode's name as the window's list shows it (any case)
    bool Any() const {
        return !effect.empty() || brightness || speed || !direction.empty() || !colour.empty() || preset || mode ||
               !modeName.empty();
    }
};

// rules: what to do with the per-application rules.
struct RulesRequest {
    std::string action;    // empty: list them; "add", "remove" or "fallback"
    ProfileRule rule;      // add: the rule (profile 0..2)
    int number = 0;        // remove: the rule's number as listed (1-based)
    std::string fallback;  // fallback: "1".."3" or "stay"
};

struct Options {
    bool simulate = false;  // use the simulated keyboard beside the program
    bool direct = false;    // keyboard commands: talk to the keyboard even while the Tessel program runs
    bool json = false;      // dump, light: machine-readable output
    std::string command;    // info, profile, light, backup, restore, diff, check, dump, export, import, rules
    std::vector<std::string> arguments;
    std::string output;  // export, import: the file to write (-o)
    std::string trace;   // keyboard commands: the file that receives the trace of the reports (--trace)
    LightChanges light;
    RulesRequest rules;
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
