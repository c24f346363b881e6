// The keyboard itself, over the request library: what tesselctl does without the running program, or with
// --direct.
#include <cstdlib>
#include <ostream>

#include "base/app_paths.h"
#include "base/program_folder.h"
#include "base/safe_file_write.h"
#include "cli/command_keyboard.h"
#include "cli/keyboard_access.h"
#include "cli/light_mode_names.h"
#include "cli/light_report.h"
#include "cli/restore_safety.h"
#include "cli/temporary_file.h"
#include "config/active_profile.h"
#include "config/image_file.h"
#include "lighting/lighting_model.h"
#include "lighting/lighting_request.h"
#include "profiles/backup_restore.h"
#include "profiles/backup_target.h"
#include "profiles/keyboard_backup.h"
#include "profiles/light_mode_file.h"
#include "profiles/profile_cache.h"

namespace tessel::cli {

namespace {

// An empty path stands for having no per-user folder; Restore hands it on to RestoreConfiguration
// as it is.
std::filesystem::path ProfileCachePath() {
    const PerUserPaths paths = BuildPerUserPaths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return paths.folder.empty() ? std::filesystem::path() : GetProfileCachePath(paths.folder, 0);
}

// Shared by RequestOf, when the name matches none of the listed effects, and ApplyChanges, when
// the effect is refused with kResultBadValue, so the user reads the same line in both cases.
void NoSuchEffect(CommandEnv& env, const std::string& effect) {
    Fail(env, "The keyboard offers no effect " + effect + "; 'tesselctl info' lists its effects.");
}

// The changes asked for as the request the running program sends too; nothing after one line when the effect
// names none the keyboard offers.
std::optional<LightingRequest> RequestOf(CommandEnv& env, const LightChanges& c, const EffectLines& lines) {
    LightingRequest request;
    if (!c.effect.empty()) {
        // The name is matched against the effects in lines, with each effect's text taken from
        // env.texts, so what counts as a valid name depends on the connected keyboard and can only
        // be checked once it is open.
        request.effect = EffectNamed(c.effect, lines, [&env](int effect) { return EffectNameText(env.texts, effect); });
        if (!request.effect) {
            NoSuchEffect(env, c.effect);
            return std::nullopt;
        }
    }
    request.brightness = c.brightness;
    request.speed = c.speed;
    // An empty word leaves the direction out of the request; of the others, "left" gives Left and
    // whatever else is there gives Right.
    if (!c.direction.empty()) request.direction = c.direction == "left" ? DirectionSide::Left : DirectionSide::Right;
    if (!c.colour.empty()) request.colour = ColourOfText(c.colour).value_or(0);  // checked before connecting
    request.preset = c.preset;
    request.mode = c.mode;
    return request;
}

// Makes the changes asked for, in the request's fixed order; false after one line saying which one failed.
bool ApplyChanges(CommandEnv& env, const LightChanges& c, LightingModel& model, DeviceLink& link,
                  const UserColourFiles& files) {
    // Effect names are looked up in model.Lines(), which is why Light reads the lighting and
    // refreshes the selection before it calls this. A name that does not resolve ends here, before
    // any change is sent.
    const std::optional<LightingRequest> request = RequestOf(env, c, model.Lines());
    if (!request) return false;
    const LightingRequestOutcome outcome = ApplyLightingRequest(model, link, files, *request);
    if (outcome.Ok()) return true;
    // outcome.failed names the step that stopped the request. Two cases get their own line: an
    // effect refused as a bad value, and the per-user folder, which is no refusal by the keyboard.
    // An effect that fails with another result takes the general line, which shows the result
    // number.
    if (outcome.failed == "effect" && outcome.result == kResultBadValue)
        NoSuchEffect(env, c.effect);
    else if (outcome.failed == "per-user folder")
        Fail(env, "The per-user folder " + files.folder.string() + " cannot be made.");
    else
        Fail(env,
             "The keyboard did not take the " + outcome.failed + " (result " + std::to_string(outcome.result) + ").");
    return false;
}

// Carries out the keyboard commands over one KeyboardSession, which it owns. The session holds the
// keyboard's turn until it is destroyed, so the steps of a command, such as save, then send in
// Restore, run under a single hold. The CommandEnv is only referenced and must outlive the object.
class DirectKeyboard : public KeyboardAccess {
public:
    DirectKeyboard(CommandEnv& env, std::unique_ptr<KeyboardSession> session)
        : env_(env), session_(std::move(session)) {}

    std::optional<KeyboardStatus> Status() override {
        KeyboardStatus status;
        // Both failures print and return inside the switch, so status is handed out only after
        // Done.
        switch (ReadKeyboardStatus(session_->Link(), session_->App(), session_->DeviceCount(), status)) {
            case StatusRead::NoSettings: Fail(env_, "The keyboard did not answer."); return std::nullopt;
            case StatusRead::NoLighting: Fail(env_, "The keyboard's lighting could not be read."); return std::nullopt;
            case StatusRead::Done: break;
        }
        return status;
    }

    std::optional<int> ActiveProfile() override {
        const int active = GetActiveProfile(session_->Link(), session_->App());
        if (active < 0) {
            Fail(env_, "The keyboard did not tell its active profile.");
            return std::nullopt;
        }
        return active;
    }

    bool SelectProfile(int profile) override {
        SetActiveProfile(session_->Link(), session_->App(), profile);
        // Success is judged by the profile that App() holds after the call, not by a return value:
        // if it still shows another profile, the change counts as refused.
        if (session_->App().activeProfile.load() == profile) return true;
        Fail(env_, "The keyboard did not accept the profile change.");
        return false;
    }

    // Reads the lighting, makes the changes if there are any, reads it again and reports the
    // model. With no changes asked for, it is a plain read.
    std::optional<LightingStatus> Light(std::optional<int> wanted, const LightChanges& asked) override {
        DeviceLink& link = session_->Link();
        // The keyboard is asked for its active profile only when the caller named none, so the
        // test for a negative number below mainly concerns that answer.
        const int profile = wanted ? *wanted : GetActiveProfile(link, session_->App());
        if (profile < 0) {
            Fail(env_, "The keyboard did not tell its active profile.");
            return std::nullopt;
        }
        // A copy, since asked is const. A mode name that does not resolve ends the command before
        // the lighting is read or changed.
        LightChanges changes = asked;
        if (!ResolveModeName(env_, profile, changes)) return std::nullopt;
        const UserColourFiles files = LightModeFiles();
        LightingModel model;
        // Set before the first read; the same model then serves the changes and the second read,
        // so all of them concern one profile.
        model.SetUiProfile(profile);
        if (model.ReadLightingState(link, files) != 0) return LightingUnread();
        model.RefreshSelection();
        if (changes.Any()) {
            if (!ApplyChanges(env_, changes, model, link, files)) return std::nullopt;
            // Read back, so that what is shown is what the keyboard now holds.
            if (model.ReadLightingState(link, files) != 0) return LightingUnread();
            model.RefreshSelection();
        }
        // The mode name is looked up last, from the userMode of the latest read, so after a change
        // of mode it belongs to the new mode.
        return LightingStatusOf(model, profile, ReadModeName(files, profile, model.State().userMode));
    }

    bool Backup(const std::string& file) override {
        // Without the key matrix the command ends here, before the backup file is touched.
        const std::optional<KeyMatrix> matrix = RequireDefaultMatrix(env_, *session_);
        if (!matrix) return false;
        KeyboardReadContext context{session_->Link(), session_->App(), *matrix, env_.texts};
        std::string error;
        if (SaveKeyboardBackup(context, file, error)) return true;
        Fail(env_, error);
        return false;
    }

    // The order matters: whatever can fail without the keyboard being altered comes first (matrix,
    // state folder, saved copy, temporary file), and only RestoreConfiguration sends. The failures
    // before it can therefore say that nothing was sent.
    std::optional<std::filesystem::path> Restore(const std::string& file, const std::vector<uint8_t>& bytes) override {
        const std::optional<KeyMatrix> matrix = RequireDefaultMatrix(env_, *session_);
        if (!matrix) return std::nullopt;
        if (env_.stateFolder.empty()) {
            Fail(env_,
                 "There is no folder to keep the keyboard's configuration in before the restore (set HOME or "
                 "XDG_STATE_HOME), so nothing was sent.");
            return std::nullopt;
        }
        KeyboardReadContext readContext{session_->Link(), session_->App(), *matrix, env_.texts};
        std::string error;
        // An empty path means the save failed. Going on would leave the user with no copy to
        // return to if the sending then broke off.
        const std::filesystem::path before = SaveBeforeRestore(readContext, env_.stateFolder, error);
        if (before.empty()) {
            Fail(env_, error);
            return std::nullopt;
        }
        // RestoreConfiguration takes a path, so the bytes already checked are written to a file of
        // their own. The named file will not do: it may be JSON, or may have been moved by the
        // save above. The object stays in scope until the restore has returned.
        const TemporaryFile copy("restore", ".fwc");
        const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (copy.Path().empty() || !ReplaceFileContent(copy.Path(), content)) {
            Fail(env_, "A temporary copy of " + file + " could not be written, so nothing was sent.");
            return std::nullopt;
        }
        ConfigSets sets;
        CreateDefaultImage(sets);
        DownloadContext context{session_->Link(), session_->App(), *matrix, env_.prompt, env_.texts};
        // Restored returns the saved copy's path. NotSent leaves the switch for the message below,
        // which names that copy because part of the configuration may already have reached the
        // keyboard.
        switch (RestoreConfiguration(sets, context, copy.Path(), ProfileCachePath())) {
            case RestoreResult::Restored: return before;
            case RestoreResult::Refused: return std::nullopt;  // nothing was sent, and the reason was shown
            case RestoreResult::NotSent: break;
        }
        Fail(env_, "The restore of " + file +
                       " did not complete, so the keyboard may hold only part of it. What it "
                       "held before is saved in " +
                       before.string() + "; 'tesselctl restore " + before.string() + "' puts it back.");
        return std::nullopt;
    }

    std::optional<std::vector<uint8_t>> Configuration() override {
        const std::optional<KeyMatrix> matrix = RequireDefaultMatrix(env_, *session_);
        if (!matrix) return std::nullopt;
        return ReadKeyboardConfiguration(env_, *session_, *matrix);
    }

private:
    // Returns std::nullopt_t so that Light can print and leave in one return statement, from the
    // first read and from the read-back alike.
    std::nullopt_t LightingUnread() {
        Fail(env_, "The keyboard's lighting could not be read.");
        return std::nullopt;
    }

    CommandEnv& env_;
    std::unique_ptr<KeyboardSession> session_;
};

}  // namespace

// ConnectKeyboard's failure is passed on as nullptr, without a further line.
std::unique_ptr<KeyboardAccess> OpenDirectKeyboard(CommandEnv& env) {
    auto session = ConnectKeyboard(env);
    if (!session) return nullptr;
    return std::make_unique<DirectKeyboard>(env, std::move(session));
}

}  // namespace tessel::cli
