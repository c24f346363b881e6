// tesselctl's commands. Each returns the exit status: 0 done, 1 failed (after one clear line on standard error).
#pragma once

#include <iosfwd>

#include "abi/request_table.h"
#include "base/text_source.h"
#include "cli/cli_options.h"
#include "cli/console_prompt.h"

namespace tessel::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandEnv {
    const Options& options;
    ConsolePrompt& prompt;
    const TextSource& texts;
    std::ostream& out;
    std::ostream& err;
    // A request library already in memory, used instead of loading one (nullptr: load it as the options say).
    const RequestLibrary* keyboardLibrary = nullptr;
};

// Commands that talk to the keyboard.
int RunInfo(CommandEnv& env);
int RunProfile(CommandEnv& env);
int RunBackup(CommandEnv& env);
int RunRestore(CommandEnv& env);

// Commands on files.
int RunCheck(CommandEnv& env);
int RunDump(CommandEnv& env);

// Prints "tesselctl: message" on standard error and returns kExitFailed.
int Fail(CommandEnv& env, const std::string& message);

}  // namespace tessel::cli
