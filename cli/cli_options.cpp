#include "cli/cli_options.h"

#include <array>
#include <string_view>

namespace tessel::cli {

namespace {

struct CommandInfo {
    std::string_view name;
    std::size_t minArgs;
    std::size_t maxArgs;
    bool takesJson;
    std::string_view usage;
    std::string_view summary;
};

constexpr std::array<CommandInfo, 6> kCommands{{
    {"info", 0, 0, false, "tesselctl [--simulate] info",
     "Shows the keyboards present, the active profile, the macro capacity, the lighting effects the keyboard\n"
     "offers, and each profile's lighting and report rate."},
    {"profile", 0, 1, false, "tesselctl [--simulate] profile [0|1|2]",
     "Shows the active on-board profile, or makes profile 0, 1 or 2 the active one."},
    {"backup", 1, 1, false, "tesselctl [--simulate] backup FILE",
     "Saves the keyboard's whole configuration (keys of all profiles and macros) into FILE (.fwc)."},
    {"restore", 1, 1, false, "tesselctl [--simulate] restore FILE",
     "Checks FILE, then sends its keys of all three profiles and its macros to the keyboard. The profile cache\n"
     "is updated when it exists. A file that fails the check changes nothing."},
    {"check", 1, 1, false, "tesselctl check FILE",
     "Tells whether FILE is a well-formed configuration file: exit status 0 when it is, 1 with the reason\n"
     "when it is not."},
    {"dump", 1, 1, true, "tesselctl dump FILE [--json]",
     "Lists a configuration file: its header, every assigned key of each profile with its function, and every\n"
     "macro with its steps. --json prints the same as JSON (schema in docs/tesselctl-dump-schema.md)."},
}};

const CommandInfo* FindCommand(std::string_view name) {
    for (const CommandInfo& info : kCommands) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    Options options;
    for (const std::string& arg : args) {
        if (arg == "--simulate") {
            options.simulate = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return {std::nullopt, "unknown option " + arg};
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.push_back(arg);
        }
    }
    if (options.help) return {options, {}};
    if (options.command.empty()) return {std::nullopt, "no command given"};
    const CommandInfo* info = FindCommand(options.command);
    if (info == nullptr) return {std::nullopt, "unknown command " + options.command};
    if (options.arguments.size() < info->minArgs || options.arguments.size() > info->maxArgs) {
        return {std::nullopt, "usage: " + std::string(info->usage)};
    }
    if (options.json && !info->takesJson) return {std::nullopt, "--json is only for dump"};
    return {options, {}};
}

std::string HelpText(const std::string& command) {
    if (const CommandInfo* info = FindCommand(command)) {
        return "Usage: " + std::string(info->usage) + "\n\n" + std::string(info->summary) + "\n";
    }
    std::string text =
        "Usage: tesselctl [--simulate] COMMAND [ARGUMENTS]\n\n"
        "Configures the Tessel keyboard from the command line.\n\nCommands:\n";
    for (const CommandInfo& info : kCommands) text += "  " + std::string(info.usage) + "\n";
    text +=
        "\nOptions:\n"
        "  --simulate  use the simulated keyboard instead of the attached one\n"
        "  --help      show this help, or a command's help after the command\n"
        "\nThe environment variable TESSEL_PORTMUX names another request library to load.\n"
        "Exit status: 0 done, 1 failed, 2 wrong usage.\n";
    return text;
}

}  // namespace tessel::cli
