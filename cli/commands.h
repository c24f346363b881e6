// tesselctl's commands. Each returns the exit status: 0 done, 1 failed (after one clear line on standard error);
// diff returns 0 equal, 1 different, 2 trouble.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "abi/request_table.h"
#include "base/settings_store.h"
#include "base/text_source.h"
#include "cli/cli_options.h"
#include "cli/console_prompt.h"
#include "device/report_transport.h"

namespace tessel {
class ReportTrace;
}

namespace tessel::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDifferent = 1;  // diff: the two sides differ
inline constexpr int kExitTrouble = 2;    // diff: a side could not be read

struct CommandEnv {
    const Options& options;
    ConsolePrompt& prompt;
    const TextSource& texts;
    std::ostream& out;
    std::ostream& err;
    // A request library already in memory, used instead of loading one (nullptr: load it as the options say).
    const RequestLibrary* keyboardLibrary = nullptr;
    // Sees every report to and from the keyboard (the --trace file); nullptr: nobody does.
    ReportObserver* reportObserver = nullptr;
    // tesselctl's folder for state ($XDG_STATE_HOME/tessel): where restore keeps the keyboard's configuration
    // from before. Empty when there is none; restore then sends nothing.
    std::filesystem::path stateFolder{};
    // The user's private runtime folder, where the keyboard lock shared with other programs lives. Empty: no
    // lock is taken (tests that run commands in process).
    std::filesystem::path runtimeFolder{};
    // Keyboard commands go through the running Tessel program when it owns its bus name (and --direct was not
    // given). False: always the keyboard itself (tests that run commands in process).
    bool useBus = false;
    // The program's settings store, where rules keeps the per-application rules when the program does not run.
    // nullptr: there is none (no absolute folder for the settings file).
    SettingsStore* settings = nullptr;
    // The --trace file's writer (the same object as reportObserver): what the running program records for a
    // command asked through it is added there.
    ReportTrace* trace = nullptr;
};

// Commands that talk to the keyboard.
int RunInfo(CommandEnv& env);
int RunProfile(CommandEnv& env);
int RunLight(CommandEnv& env);
int RunBackup(CommandEnv& env);
int RunRestore(CommandEnv& env);
int RunDiff(CommandEnv& env);  // talks to the keyboard when a side is "keyboard"

// Commands on files.
int RunCheck(CommandEnv& env);
int RunDump(CommandEnv& env);
int RunExport(CommandEnv& env);
int RunImport(CommandEnv& env);

// The per-application rules, through the running program or on the settings file.
int RunRules(CommandEnv& env);
// The OpenRGB SDK server, through the running program or on the settings file.
int RunOpenRgb(CommandEnv& env);

// Prints "tesselctl: message" on standard error and returns kExitFailed.
int Fail(CommandEnv& env, const std::string& message);

}  // namespace tessel::cli
