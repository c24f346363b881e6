// The keyboard model's requests: each checks what it can on the window thread, then runs its exchanges on the
// worker and reads the keyboard again there, so that the outcome and the new state arrive together.
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "base/safe_file_write.h"
#include "config/active_profile.h"
#include "config/text_format.h"
#include "lighting/keyboard_status.h"
#include "profiles/apply_changes.h"
#include "profiles/backup_target.h"
#include "profiles/config_json_file.h"
#include "profiles/keyboard_backup.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_selection.h"
#include "profiles/restore_safety.h"
#include "service/collecting_prompt.h"
#include "service/keyboard_model.h"
#include "service/model_texts.h"

namespace tessel {

namespace {

constexpr int kJsonIndent = 2;
constexpr const char* kConfigurationExtension = ".fwc";
constexpr const char* kJsonExtension = ".json";  // a configuration as tesselctl export writes it
constexpr const char* kRestoreSourceFile = "restore-source.fwc";  // the file being restored, copied

// Takes a view and returns its own copy, so the caller's text stays as it was.
std::string Lowered(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because std::tolower has undefined behaviour for negative
    // values, which a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The extension argument must be lower case and include the dot, since just the path's side is
// lowered: "Board.FWC" yields ".fwc" and matches kConfigurationExtension.
bool HasExtension(const std::filesystem::path& path, const char* extension) {
    return Lowered(path.extension().string()) == extension;
}

// A caller may pass an empty callback; std::function would throw bad_function_call if it were
// called, so it is tested here once for the early replies.
void Call(const KeyboardModel::Done& done, ServiceResult result) {
    if (done) done(std::move(result));
}

}  // namespace

// A profile out of range or a guard refusal is answered directly through done, before anything is
// queued. Otherwise the worker switches the profile and the reply on the window side stores what
// was read and tells the listeners.
void KeyboardModel::SelectProfile(int profile, Done done) {
    if (profile < 0 || profile >= kProfileCount) return Call(done, Failure(ServiceError::BadValue, model_text::kBadValue));
    if (ServiceResult guard = Guard(true); !guard.Ok()) return Call(done, guard);
    Post(
        [this, profile] {
            // ReadOutcome is called for a refused switch as well as for a successful one, so the
            // failure travels together with a reading of the keyboard.
            const bool switched = SwitchKeyboardProfile(*services_.link, *services_.app, profile);
            return ReadOutcome(switched ? ServiceResult::Done() : Failure(ServiceError::Refused, model_text::kSwitchFailed),
                               KeyboardState{});
        },
        [this, profile](Outcome& outcome) {
            // The reading is taken over before the signal goes out, so a listener that asks the
            // model in its slot finds the new state. A refused switch stores the reading without
            // the signal.
            TakeRead(outcome);
            if (outcome.result.Ok()) emit ProfileSelected(profile);
        },
        std::move(done));
}

// Changes the lighting of one profile, given or active. It tests presence, link and app itself
// instead of calling Guard, and hands replaceKind on to Post unchanged.
void KeyboardModel::SetLighting(const LightingOptions& options, Done done, const std::string& replaceKind) {
    if (!keyboardPresent_ || services_.link == nullptr || services_.app == nullptr)
        return Call(done, Failure(ServiceError::NoKeyboard, model_text::kNoKeyboard));
    // Just an explicitly given profile is tested here; without one the number may still be unknown
    // and is tested on the worker.
    if (options.profile && (*options.profile < 0 || *options.profile >= kProfileCount))
        return Call(done, Failure(ServiceError::BadValue, model_text::kBadValue));
    // The active profile while the model has not read it yet (just after an arrival) is asked on the worker.
    const int asked = options.profile.value_or(state_.activeProfile);
    // Carries the changed profile from the worker to the reply. Both lambdas hold the same int
    // through the shared pointer. It starts at -1 because 0 is a valid profile, and each early
    // return of the worker leaves it there.
    auto changed = std::make_shared<int>(-1);
    Post(
        [this, options, asked, changed] {
            // With asked 2 the keyboard is not questioned; with asked -1 GetActiveProfile decides.
            // Its answer can be a failure too, so the range test follows both ways.
            const int profile = asked >= 0 ? asked : GetActiveProfile(*services_.link, *services_.app);
            if (profile < 0 || profile >= kProfileCount)
                return ReadOutcome(Failure(ServiceError::Refused, model_text::kLightingFailed), KeyboardState{});
            // A local model is read for this request, so workerLighting_ and the profile it stands
            // on are not disturbed.
            LightingModel lighting;
            lighting.SetUiProfile(profile);
            if (lighting.ReadLightingState(*services_.link, services_.userFiles) != 0)
                return ReadOutcome(Failure(ServiceError::Refused, model_text::kLightingFailed), KeyboardState{});
            lighting.RefreshSelection();
            LightingRequest request = options.request;
            // A name given in options.effect takes the place of any effect already in the request.
            // It can be resolved no earlier than here, because EffectNamed searches the lines of
            // the lighting state just read.
            if (!options.effect.empty()) {
                request.effect = EffectNamed(options.effect, lighting.Lines(), services_.effectName);
                if (!request.effect)
                    return ReadOutcome(Failure(ServiceError::BadValue, model_text::kBadValue), KeyboardState{});
            }
            const LightingRequestOutcome outcome =
                ApplyLightingRequest(lighting, *services_.link, services_.userFiles, request);
            // A bad value is told apart from other failures, so the caller learns whether the
            // request or the exchange was at fault.
            if (outcome.result == kResultBadValue)
                return ReadOutcome(Failure(ServiceError::BadValue, model_text::kBadValue), KeyboardState{});
            if (!outcome.Ok())
                return ReadOutcome(Failure(ServiceError::Refused, model_text::kLightingFailed), KeyboardState{});
            *changed = profile;
            return ReadOutcome(ServiceResult::Done(), KeyboardState{});
        },
        [this, changed](Outcome& outcome) {
            TakeRead(outcome);
            // Any failed request leaves -1 here and sends no signal, though its reading has been
            // taken over all the same.
            if (*changed >= 0) emit LightingChanged(*changed);
        },
        std::move(done), replaceKind);
}

// Refuses bad paths on the window thread, then reads the keyboard and writes the file on the
// worker. No state is read back, so Post gets no reply step.
void KeyboardModel::Backup(const std::string& path, Done done) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return Call(done, guard);
    // A relative path would depend on the process's working directory, which the caller need not
    // share.
    if (!std::filesystem::path(path).is_absolute())
        return Call(done, Failure(ServiceError::BadFile, model_text::kNotAbsolute));
    // Checked at once (and again when written): a path that may not be written is answered without waiting.
    if (std::string refusal = BackupTargetRefusal(path); !refusal.empty())
        return Call(done, ServiceResult::Failed(ServiceError::BadFile, refusal));
    Post(
        [this, path] {
            Outcome outcome;
            // The matrix is needed to build the read context, so a failed refresh ends the request
            // before SaveKeyboardBackup is reached and no file is written.
            if (!RefreshDefaultMatrix(*services_.link, *services_.defaultMatrix)) {
                outcome.result = Failure(ServiceError::Refused, model_text::kMatrixNeeded);
                return outcome;
            }
            KeyMatrix matrix;
            {
                // The entries are shared, so they are converted under the mutex. The block ends
                // the lock before the backup starts, which keeps other users of the matrix from
                // waiting through the keyboard exchanges.
                std::lock_guard<std::mutex> lock(services_.defaultMatrix->mutex);
                matrix = KeyMatrixFromBytes(services_.defaultMatrix->entries);
            }
            KeyboardReadContext context{*services_.link, *services_.app, matrix, *services_.texts};
            std::string error;
            // On failure the error text filled in by SaveKeyboardBackup becomes the answer; on
            // success the outcome keeps the result it was constructed with.
            if (!SaveKeyboardBackup(context, path, error)) outcome.result = ServiceResult::Failed(ServiceError::BadFile, error);
            return outcome;
        },
        nullptr, std::move(done));
}

// Answers with the keyboard's status as indented JSON text in the result's value. Reading and
// conversion both happen on the worker.
void KeyboardModel::Info(Done done) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return Call(done, guard);
    Post(
        [this] {
            Outcome outcome;
            KeyboardStatus status;
            if (ReadKeyboardStatus(*services_.link, *services_.app, services_.app->lastDeviceCount.load(), status) !=
                StatusRead::Done) {
                outcome.result = Failure(ServiceError::Refused, model_text::kReadFailed);
            } else {
                outcome.result = ServiceResult::Value(KeyboardStatusToJson(status, *services_.texts).dump(kJsonIndent));
            }
            return outcome;
        },
        nullptr, std::move(done));
}

// A negative profile stands for the active one, while a number past the last profile is refused.
// With -1 given and state_.activeProfile at 1, profile 1 is read; if the state is also -1, the
// worker asks the keyboard.
void KeyboardModel::ReadLighting(int profile, Done done) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return Call(done, guard);
    if (profile >= kProfileCount) return Call(done, Failure(ServiceError::BadValue, model_text::kBadValue));
    // Resolved here because state_ belongs to the window thread; the worker gets a copy of the
    // number.
    if (profile < 0) profile = state_.activeProfile;
    Post(
        [this, profile] {
            Outcome outcome;
            const int read = profile >= 0 ? profile : GetActiveProfile(*services_.link, *services_.app);
            // An unusable profile number becomes an empty optional, so it shares the failure
            // answer of a read that did not succeed.
            const std::optional<LightingStatus> status =
                read >= 0 && read < kProfileCount ? ReadLightingStatus(*services_.link, read, services_.userFiles)
                                                  : std::nullopt;
            if (!status) {
                outcome.result = Failure(ServiceError::Refused, model_text::kReadFailed);
            } else {
                outcome.result = ServiceResult::Value(LightingStatusToJson(*status, *services_.texts).dump(kJsonIndent));
            }
            return outcome;
        },
        nullptr, std::move(done));
}

// Sets key colours in the active profile; unlike SetLighting there is no way to name another. The
// worker returns a plain outcome without reading the keyboard again, so the reply has no reading
// to take over.
void KeyboardModel::SetKeyColours(const std::vector<LedColour>& colours, Done done, const std::string& replaceKind) {
    if (!keyboardPresent_ || services_.link == nullptr || services_.app == nullptr)
        return Call(done, Failure(ServiceError::NoKeyboard, model_text::kNoKeyboard));
    const int asked = state_.activeProfile;
    // As in SetLighting, -1 means that nothing was changed, and the reply tests it to decide
    // whether to reload and signal.
    auto changed = std::make_shared<int>(-1);
    Post(
        [this, colours, asked, changed] {
            Outcome outcome;
            const int profile = asked >= 0 ? asked : GetActiveProfile(*services_.link, *services_.app);
            if (profile < 0 || profile >= kProfileCount) {
                outcome.result = Failure(ServiceError::Refused, model_text::kLightingFailed);
                return outcome;
            }
            LightingModel lighting;
            lighting.SetUiProfile(profile);
            // On failure the function returns before workerLighting_ is touched and before the
            // profile is noted.
            if (!lighting.SetKeyColours(*services_.link, services_.userFiles, colours).Ok()) {
                outcome.result = Failure(ServiceError::Refused, model_text::kLightingFailed);
                return outcome;
            }
            // The window's lighting holds the mode's colours too: the next painting must start from these.
            if (workerLighting_.UiProfile() == profile) workerLighting_.ReloadUserModeColours(services_.userFiles);
            *changed = profile;
            return outcome;
        },
        [this, changed](Outcome&) {
            if (*changed < 0) return;
            // The model's own colours are reloaded before the signal, so listeners do not find the
            // old ones.
            ReloadKeyColours(*changed);
            emit KeyColoursChanged(*changed);
        },
        std::move(done), replaceKind);
}

// ---- Restore ----

void KeyboardModel::Restore(const std::string& path, Done done) {
    if (ServiceResult guard = Guard(true); !guard.Ok()) return Call(done, guard);
    const std::filesystem::path file(path);
    if (!file.is_absolute()) return Call(done, Failure(ServiceError::BadFile, model_text::kNotAbsolute));
    if (std::string refusal = SystemPathRefusal(file); !refusal.empty())
        return Call(done, ServiceResult::Failed(ServiceError::BadFile, refusal));
    // Letter case does not matter: "Board.JSON" passes and is later imported instead of copied.
    const bool known = HasExtension(file, kConfigurationExtension) || HasExtension(file, kJsonExtension);
    if (!known || !std::filesystem::is_regular_file(file))
        return Call(done, Failure(ServiceError::BadFile, model_text::kRestoreFailed));
    // Both the working copy of the source and the safety copy go into this folder, so without one
    // the restore is refused before it starts.
    if (services_.stateFolder.empty()) return Call(done, Failure(ServiceError::Refused, model_text::kSafetyCopyFailed));
    // Raised before Post and lowered in the reply. The two must stay paired, and each change is
    // followed by PublishBusy, or the model would go on reporting a restore that has ended.
    ++configurationRequests_;
    PublishBusy();
    Post([this, file] { return Outcome::Of(RestoreWork(file)); },
         [this](Outcome& outcome) {
             --configurationRequests_;
             PublishBusy();
             // RestoreWork turns RestoreResult::NotSent into Refused, not BadFile, so a restore
             // that stopped on the way also tells the listeners to look at the configuration
             // again.
             if (outcome.result.error != ServiceError::BadFile) emit ConfigurationReplaced();
             Refresh();
         },
         std::move(done));
}

// The image file to restore, at source: file itself, or the image file a JSON file describes (a JSON file the
// import refuses is a bad file, with the import's reason).
ServiceResult KeyboardModel::CopyRestoreSource(const std::filesystem::path& file, const std::filesystem::path& source) {
    std::error_code failure;
    // The error code is not tested here: if the folder could not be made, the copy or the write
    // below fails and reports it.
    std::filesystem::create_directories(services_.stateFolder, failure);
    if (!HasExtension(file, kJsonExtension)) {
        // An existing file at source, such as one left by an earlier restore, is overwritten;
        // without this option copy_file would report an error.
        std::filesystem::copy_file(file, source, std::filesystem::copy_options::overwrite_existing, failure);
        return failure ? Failure(ServiceError::BadFile, model_text::kRestoreFailed) : ServiceResult::Done();
    }
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ImportConfigurationFile(file, error);
    if (!bytes) return ServiceResult::Failed(ServiceError::BadFile, error);
    // The view does not own the bytes, so the optional must live until ReplaceFileContent returns.
    // The explicit size keeps zero bytes from ending the content early.
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return ReplaceFileContent(source, content) ? ServiceResult::Done()
                                               : Failure(ServiceError::BadFile, model_text::kRestoreFailed);
}

// Runs on the worker in a fixed order: refresh the matrix, copy the source, save the present
// configuration, then send the new one. Each step must succeed before the next, so RestoreFromFile
// is not reached without a safety copy.
ServiceResult KeyboardModel::RestoreWork(const std::filesystem::path& file) {
    if (!RefreshDefaultMatrix(*services_.link, *services_.defaultMatrix))
        return Failure(ServiceError::Refused, model_text::kMatrixNeeded);
    // The file is copied first: it may be the safety copy that is about to be moved away.
    const std::filesystem::path source = services_.stateFolder / kRestoreSourceFile;
    if (ServiceResult copied = CopyRestoreSource(file, source); !copied.Ok()) return copied;
    // Filled by the removals below and not tested: a working copy that stays behind is overwritten
    // by the next restore and does not change this one's result.
    std::error_code failure;
    KeyMatrix matrix;
    {
        std::lock_guard<std::mutex> lock(services_.defaultMatrix->mutex);
        matrix = KeyMatrixFromBytes(services_.defaultMatrix->entries);
    }
    KeyboardReadContext readContext{*services_.link, *services_.app, matrix, *services_.texts};
    std::string error;
    const std::filesystem::path before = SaveBeforeRestore(readContext, services_.stateFolder, error);
    // An empty path is how SaveBeforeRestore reports failure. The working copy is removed on this
    // way out too.
    if (before.empty()) {
        std::filesystem::remove(source, failure);
        return Failure(ServiceError::Refused, model_text::kSafetyCopyFailed);
    }
    // Gathers what RestoreFromFile would say to a user, since there is nobody to ask on the
    // worker; the text is used for the Refused answer below.
    CollectingPrompt prompt;
    ApplyContext context{*services_.sets,          *services_.link, *services_.app,
                         *services_.defaultMatrix, prompt,          *services_.texts,
                         GetProfileCachePath(services_.userFiles.folder, 0)};
    const RestoreResult restored = RestoreFromFile(context, source);
    // Removed before the switch, so that every result leaves the folder without the working copy.
    std::filesystem::remove(source, failure);
    switch (restored) {
        case RestoreResult::Restored: return ServiceResult::Done();
        case RestoreResult::Refused:
            // The collected messages give the precise reason; the general text stands in when
            // there are none.
            return ServiceResult::Failed(ServiceError::BadFile, prompt.Messages().empty()
                                                                    ? services_.texts->Text(model_text::kRestoreFailed)
                                                                    : prompt.Messages());
        case RestoreResult::NotSent: break;
    }
    // Reached for NotSent. The message names the safety copy's path, so the user can find the
    // configuration saved before the restore.
    return ServiceResult::Failed(ServiceError::Refused,
                                 FormatWithString(services_.texts->Text(model_text::kRestorePart), before.string()));
}

}  // namespace tessel
