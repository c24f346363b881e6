#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "base/app_paths.h"
#include "base/safe_file_write.h"
#include "cli/command_keyboard.h"
#include "cli/commands.h"
#include "cli/config_source.h"
#include "cli/light_report.h"
#include "cli/restore_safety.h"
#include "cli/temporary_file.h"
#include "config/active_profile.h"
#include "config/image_file.h"
#include "device/command_set.h"
#include "device/lighting_record.h"
#include "lighting/keyboard_status.h"
#include "profiles/backup_restore.h"
#include "profiles/keyboard_backup.h"
#include "profiles/profile_cache.h"

namespace tessel::cli {

namespace {

std::filesystem::path ProfileCachePath() {
    const PerUserPaths paths = BuildPerUserPaths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return paths.folder.empty() ? std::filesystem::path() : GetProfileCachePath(paths.folder, 0);
}

}  // namespace

int RunInfo(CommandEnv& env) {
    auto session = ConnectKeyboard(env);
    if (!session) return kExitFailed;
    KeyboardStatus status;
    switch (ReadKeyboardStatus(session->Link(), session->App(), session->DeviceCount(), status)) {
        case StatusRead::NoSettings: return Fail(env, "The keyboard did not answer.");
        case StatusRead::NoLighting: return Fail(env, "The keyboard's lighting could not be read.");
        case StatusRead::Done: break;
    }
    env.out << (env.options.json ? InfoJson(status, env.texts) : InfoText(status, env.texts));
    return kExitDone;
}

int RunProfile(CommandEnv& env) {
    int wanted = -1;
    if (!env.options.arguments.empty()) {
        const std::string& arg = env.options.arguments[0];
        if (arg != "0" && arg != "1" && arg != "2") {
            env.err << "tesselctl: the profile is 0, 1 or 2, not " << arg << '\n';
            return kExitUsage;
        }
        wanted = arg[0] - '0';
    }
    auto session = ConnectKeyboard(env);
    if (!session) return kExitFailed;
    if (wanted >= 0) {
        SetActiveProfile(session->Link(), session->App(), wanted);
        if (session->App().activeProfile.load() != wanted) {
            return Fail(env, "The keyboard did not accept the profile change.");
        }
    }
    const int active = GetActiveProfile(session->Link(), session->App());
    if (active < 0) return Fail(env, "The keyboard did not tell its active profile.");
    env.out << "Active profile: " << active << '\n';
    return kExitDone;
}

int RunBackup(CommandEnv& env) {
    auto session = ConnectKeyboard(env);
    if (!session) return kExitFailed;
    const std::optional<KeyMatrix> matrix = RequireDefaultMatrix(env, *session);
    if (!matrix) return kExitFailed;
    const std::string& file = env.options.arguments[0];
    KeyboardReadContext context{session->Link(), session->App(), *matrix, env.texts};
    if (BuildImageFileFromKeyboard(context, file) != 1) {
        return Fail(env, "The keyboard's configuration could not be saved to " + file + ".");
    }
    env.out << "Saved the keyboard's configuration to " << file << '\n';
    return kExitDone;
}

int RunRestore(CommandEnv& env) {
    const std::string& file = env.options.arguments[0];
    // Read now: the file may be the copy that saving the keyboard's configuration is about to move away.
    const std::optional<std::vector<uint8_t>> bytes = ReadConfigurationFile(env, file);
    if (!bytes) return kExitFailed;
    auto session = ConnectKeyboard(env);
    if (!session) return kExitFailed;
    const std::optional<KeyMatrix> matrix = RequireDefaultMatrix(env, *session);
    if (!matrix) return kExitFailed;
    if (env.stateFolder.empty()) {
        return Fail(env,
                    "There is no folder to keep the keyboard's configuration in before the restore (set HOME or "
                    "XDG_STATE_HOME), so nothing was sent.");
    }
    KeyboardReadContext readContext{session->Link(), session->App(), *matrix, env.texts};
    std::string error;
    const std::filesystem::path before = SaveBeforeRestore(readContext, env.stateFolder, error);
    if (before.empty()) return Fail(env, error);

    const TemporaryFile copy("restore", ".fwc");
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (copy.Path().empty() || !ReplaceFileContent(copy.Path(), content)) {
        return Fail(env, "A temporary copy of " + file + " could not be written, so nothing was sent.");
    }
    ConfigSets sets;
    CreateDefaultImage(sets);
    DownloadContext context{session->Link(), session->App(), *matrix, env.prompt, env.texts};
    switch (RestoreConfiguration(sets, context, copy.Path(), ProfileCachePath())) {
        case RestoreResult::Restored:
            env.out << "Restored " << file << " to the keyboard. What it held before is saved in " << before.string()
                    << ".\n";
            return kExitDone;
        case RestoreResult::Refused: return kExitFailed;  // nothing was sent, and the reason was shown
        case RestoreResult::NotSent: break;
    }
    return Fail(env, "The restore of " + file +
                         " did not complete, so the keyboard may hold only part of it. What it "
                         "held before is saved in " +
                         before.string() + "; 'tesselctl restore " + before.string() + "' puts it back.");
}

}  // namespace tessel::cli
