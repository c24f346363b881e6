// tesselctl: the keyboard's configuration from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "base/file_settings_store.h"
#include "base/program_folder.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "device/request_library.h"

using namespace tessel::cli;

namespace {

int Run(const Options& options) {
    tessel::FileSettingsStore settings(tessel::DefaultSettingsFilePath());
    CliTexts texts(settings, tessel::ProgramDirectory());
    ConsolePrompt prompt(std::cerr);
    CommandEnv env{options, prompt, texts, std::cout, std::cerr};
    const std::string& c = options.command;
    if (c == "info") return RunInfo(env);
    if (c == "profile") return RunProfile(env);
    if (c == "backup") return RunBackup(env);
    if (c == "restore") return RunRestore(env);
    if (c == "check") return RunCheck(env);
    return RunDump(env);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = ParseOptions(args);
    if (!parsed.options) {
        std::cerr << "tesselctl: " << parsed.error << "\nTry 'tesselctl --help'.\n";
        return kExitUsage;
    }
    if (parsed.options->help) {
        std::cout << HelpText(parsed.options->command);
        return kExitDone;
    }
    return Run(*parsed.options);
}
