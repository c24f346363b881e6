// tesselctl's keyboard commands: each checks its arguments, asks the keyboard (keyboard_access.h) and prints what
// it got, the same whoever carried the command out.
#include <optional>
#include <ostream>

#include "cli/commands.h"
#include "cli/config_source.h"
#include "cli/keyboard_access.h"
#include "cli/light_report.h"
#include "cli/rules_access.h"
#include "lighting/lighting_request.h"
#include "lighting/lighting_words.h"

namespace tessel::cli {

int RunInfo(CommandEnv& env) {
    // Which window watcher the running program follows the focus with, asked before the keyboard is opened, so
    // that tesselctl holds one bus connection at a time and each is closed while nothing else is under way.
    const std::optional<WatcherState> watcher = env.options.json ? std::nullopt : RunningWatcher(env);
    const auto keyboard = OpenKeyboardAccess(env);
    if (!keyboard) return kExitFailed;
    const std::optional<KeyboardStatus> status = keyboard->Status();
    if (!status) return kExitFailed;
    if (env.options.json) {
        env.out << InfoJson(*status, env.texts);
    } else {
        env.out << InfoText(*status, env.texts) << WatcherLine(watcher);
    }
    return kExitDone;
}

int RunProfile(CommandEnv& env) {
    int wanted = -1;
    if (!env.options.arguments.empty()) {
        const std::string& arg = env.options.arguments[0];
        const std::optional<int> profile = arg.size() == 1 ? ProfileOfShown(arg[0] - '0') : std::nullopt;
        if (!profile) {
            env.err << "tesselctl: the profile is 1, 2 or 3, as the window numbers them, not " << arg << '\n';
            return kExitUsage;
        }
        wanted = *profile;
    }
    const auto keyboard = OpenKeyboardAccess(env);
    if (!keyboard) return kExitFailed;
    if (wanted >= 0 && !keyboard->SelectProfile(wanted)) return kExitFailed;
    const std::optional<int> active = keyboard->ActiveProfile();
    if (!active) return kExitFailed;
    env.out << "Active profile: " << ShownProfile(*active) << '\n';
    return kExitDone;
}

int RunLight(CommandEnv& env) {
    const std::string& colour = env.options.light.colour;
    if (!colour.empty() && !ColourOfText(colour)) {
        env.err << "tesselctl: the colour is six hexadecimal digits RRGGBB, not " << colour << '\n';
        return kExitUsage;
    }
    const auto keyboard = OpenKeyboardAccess(env);
    if (!keyboard) return kExitFailed;
    const std::optional<LightingStatus> status = keyboard->Light(env.options.light.profile, env.options.light);
    if (!status) return kExitFailed;
    env.out << (env.options.json ? LightingJson(*status, env.texts) : LightingText(*status, env.texts));
    return kExitDone;
}

int RunBackup(CommandEnv& env) {
    const auto keyboard = OpenKeyboardAccess(env);
    if (!keyboard) return kExitFailed;
    const std::string& file = env.options.arguments[0];
    if (!keyboard->Backup(file)) return kExitFailed;
    env.out << "Saved the keyboard's configuration to " << file << '\n';
    return kExitDone;
}

int RunRestore(CommandEnv& env) {
    const std::string& file = env.options.arguments[0];
    // Read now: the file may be the copy that saving the keyboard's configuration is about to move away.
    const std::optional<std::vector<uint8_t>> bytes = ReadConfigurationFile(env, file);
    if (!bytes) return kExitFailed;
    const auto keyboard = OpenKeyboardAccess(env);
    if (!keyboard) return kExitFailed;
    const std::optional<std::filesystem::path> before = keyboard->Restore(file, *bytes);
    if (!before) return kExitFailed;
    env.out << "Restored " << file << " to the keyboard. What it held before is saved in " << before->string()
            << ".\n";
    return kExitDone;
}

}  // namespace tessel::cli
