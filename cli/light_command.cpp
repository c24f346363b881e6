// tesselctl light: shows a profile's lighting and changes it through the lighting model, so each change sends
// the bytes the window's lighting panel sends for it.
#include <cstdlib>
#include <ostream>

#include "base/app_paths.h"
#include "base/program_folder.h"
#include "cli/command_keyboard.h"
#include "cli/commands.h"
#include "cli/light_report.h"
#include "config/active_profile.h"
#include "lighting/lighting_model.h"
#include "profiles/light_mode_file.h"

namespace tessel::cli {

namespace {

// The per-user light-mode files, where the window keeps them.
UserColourFiles LightModeFiles() {
    const PerUserPaths user = BuildPerUserPaths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const FixedPaths installation = BuildFixedPaths(ProgramDirectory(), "tesselctl");
    return UserColourFilesOf(user, installation);
}

// Says why a change did not reach the keyboard; true when it did (or needed nothing).
bool Reached(CommandEnv& env, const LightingWrite& write, const std::string& what) {
    if (write.Ok()) return true;
    Fail(env, "The keyboard did not take the " + what + " (result " + std::to_string(write.result) + ").");
    return false;
}

// Makes the changes asked for, in a fixed order; false after one line saying which one failed.
bool ApplyChanges(CommandEnv& env, LightingModel& model, DeviceLink& link, const UserColourFiles& files) {
    const LightChanges& c = env.options.light;
    if (!c.effect.empty()) {
        const std::optional<int> number = EffectNamed(c.effect, model.Lines(), env.texts);
        const LightingWrite write =
            number ? model.SelectEffectNumber(link, *number) : LightingWrite{false, kResultBadValue};
        if (write.result == kResultBadValue) {
            Fail(env, "The keyboard offers no effect " + c.effect + "; 'tesselctl info' lists its effects.");
            return false;
        }
        if (!Reached(env, write, "effect")) return false;
    }
    if (c.brightness && !Reached(env, model.SetBrightness(link, *c.brightness), "brightness")) return false;
    if (c.speed && !Reached(env, model.SetSpeed(link, *c.speed), "speed")) return false;
    if (!c.direction.empty()) {
        const DirectionSide side = c.direction == "left" ? DirectionSide::Left : DirectionSide::Right;
        if (!Reached(env, model.SetDirection(link, side), "direction")) return false;
    }
    if (!c.colour.empty()) {
        const Colour colour = ParseColourText(c.colour).value_or(0);  // checked before connecting
        if (!Reached(env, model.ChooseBreathingColour(link, colour), "colour")) return false;
    }
    if (c.preset && !Reached(env, model.ApplyPreset(link, *c.preset), "colour preset")) return false;
    if (c.mode) {
        if (!EnsureUserDataFolder(files)) {
            Fail(env, "The per-user folder " + files.folder.string() + " cannot be made.");
            return false;
        }
        if (!Reached(env, model.SelectUserMode(link, files, *c.mode), "key colours")) return false;
    }
    return true;
}

}  // namespace

int RunLight(CommandEnv& env) {
    const std::string& colour = env.options.light.colour;
    if (!colour.empty() && !ParseColourText(colour)) {
        env.err << "tesselctl: the colour is six hexadecimal digits RRGGBB, not " << colour << '\n';
        return kExitUsage;
    }
    auto session = ConnectKeyboard(env);
    if (!session) return kExitFailed;
    DeviceLink& link = session->Link();
    int profile = env.options.light.profile.value_or(-1);
    if (profile < 0) profile = GetActiveProfile(link, session->App());
    if (profile < 0) return Fail(env, "The keyboard did not tell its active profile.");

    const UserColourFiles files = LightModeFiles();
    LightingModel model;
    model.SetUiProfile(profile);
    if (model.ReadLightingState(link, files) != 0) return Fail(env, "The keyboard's lighting could not be read.");
    model.RefreshSelection();
    if (env.options.light.Any()) {
        if (!ApplyChanges(env, model, link, files)) return kExitFailed;
        // Read back, so that what is shown is what the keyboard now holds.
        if (model.ReadLightingState(link, files) != 0) return Fail(env, "The keyboard's lighting could not be read.");
        model.RefreshSelection();
    }
    const LightingStatus status = LightingStatusOf(model, profile, ReadModeName(files, profile, model.State().userMode));
    env.out << (env.options.json ? LightingJson(status, env.texts) : LightingText(status, env.texts));
    return kExitDone;
}

}  // namespace tessel::cli
