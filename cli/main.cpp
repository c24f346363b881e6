// tesselctl: the keyboard's configuration from the command line.
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_settings_store.h"
#include "base/program_folder.h"
#include "base/runtime_folder.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/keyboard_access.h"
#include "device/report_trace.h"
#include "cli/restore_safety.h"

using namespace tessel::cli;
using tessel::ReportTrace;

namespace {

struct CommandEntry {
    std::string_view name;
    int (*run)(CommandEnv&);
};

// Run looks for the command here by exact name. The count has to grow with each added entry: one
// too small does not compile, one too large leaves an entry with an empty name and a null
// function.
constexpr std::array<CommandEntry, 12> kCommandTable{{
    {"info", RunInfo},
    {"profile", RunProfile},
    {"light", RunLight},
    {"backup", RunBackup},
    {"restore", RunRestore},
    {"diff", RunDiff},
    {"check", RunCheck},
    {"dump", RunDump},
    {"export", RunExport},
    {"import", RunImport},
    {"rules", RunRules},
    {"openrgb", RunOpenRgb},
}};

// Joins the arguments with spaces and without quotes, so an argument that contains a space cannot
// be told from two. The result just labels the trace and is not meant to be run again.
std::string CommandLine(const std::vector<std::string>& args) {
    std::string line = "tesselctl";
    for (const std::string& arg : args) line += " " + arg;
    return line;
}

// Sets up what a command needs and runs it. The settings, texts, prompt and trace are locals of
// this function, and env points to some of them, so env must not be kept after the command
// returns.
int Run(const Options& options, const std::vector<std::string>& args) {
    tessel::FileSettingsStore settings(tessel::DefaultSettingsFilePath());
    CliTexts texts(settings, tessel::ProgramDirectory());
    ConsolePrompt prompt(std::cerr);
    CommandEnv env{options, prompt, texts, std::cout, std::cerr};
    env.stateFolder = StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    env.runtimeFolder = tessel::PrivateRuntimeFolder(nullptr);  // empty when none is safe: no lock is taken
    env.useBus = true;
    // Without a settings path env.settings is not set here; the rules and openrgb commands test it
    // for null before they use the file.
    if (!settings.file().empty()) env.settings = &settings;

    // The stream is declared before the trace that writes to it, so the trace is destroyed first.
    std::ofstream traceFile;
    std::unique_ptr<ReportTrace> trace;
    if (!options.trace.empty()) {
        // A trace left in this file by an earlier run is overwritten.
        traceFile.open(options.trace, std::ios::out | std::ios::trunc);
        if (!traceFile) {
            Fail(env, "The trace file " + options.trace + " cannot be written.");
            // diff has its own exit code for trouble, so this failure must not give the general
            // one.
            return options.command == "diff" ? kExitTrouble : kExitFailed;
        }
        trace = std::make_unique<ReportTrace>(traceFile, CommandLine(args));
        env.reportObserver = trace.get();
        env.trace = trace.get();
    }
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.name == options.command) return entry.run(env);
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are copied before PrepareBus is given argc and argv, so parsing does not
    // depend on what it does with them.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Held until main returns, so that it outlives the whole command.
    const std::shared_ptr<void> bus = PrepareBus(argc, argv);
    const ParseResult parsed = ParseOptions(args);
    // No options means there is no command to run: the parser's output and error are printed, and
    // its exit code is used.
    if (!parsed.options) {
        std::cout << parsed.out;
        if (!parsed.error.empty())
            std::cerr << "tesselctl: " << parsed.error << "\nTry '" << parsed.helpCommand << "'.\n";
        return parsed.exitCode;
    }
    return Run(*parsed.options, args);
}
