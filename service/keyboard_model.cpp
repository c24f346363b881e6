#include "service/keyboard_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/safe_file_write.h"
#include "config/active_profile.h"
#include "config/configuration_source.h"
#include "config/key_button_map.h"
#include "lighting/lighting_words.h"
#include "config/text_format.h"
#include "lighting/keyboard_status.h"
#include "profiles/apply_changes.h"
#include "profiles/config_json_file.h"
#include "profiles/keyboard_backup.h"
#include "profiles/light_mode_file.h"
#include "profiles/profile_cache.h"
#include "profiles/restore_safety.h"
#include "service/collecting_prompt.h"

namespace tessel {

namespace {

// Text keys of the model's own messages.
constexpr const char* kNoKeyboardText = "MAIN_NO_DEVICE_PROMPT";
constexpr const char* kBusyText = "SERVICE_BUSY";
constexpr const char* kNotAbsoluteText = "SERVICE_PATH_NOT_ABSOLUTE";
constexpr const char* kBadValueText = "SERVICE_BAD_VALUE";
constexpr const char* kLightingFailedText = "SERVICE_LIGHTING_FAILED";
constexpr const char* kSwitchFailedText = "PROFILE_SWITCH_FAILED";
constexpr const char* kBackupFailedText = "MAIN_BACKUP_FAILED";
constexpr const char* kRestoreFailedText = "MAIN_PROMPT_INPORT";
constexpr const char* kSafetyCopyFailedText = "SERVICE_SAFETY_COPY_FAILED";
constexpr const char* kReadFailedText = "SERVICE_READ_FAILED";
constexpr const char* kOpenRgbFailedText = "OPENRGB_SERVER_FAILED";
constexpr int kJsonIndent = 2;
constexpr const char* kRestorePartText = "SERVICE_RESTORE_NOT_SENT";
constexpr const char* kConfigurationExtension = ".fwc";
constexpr const char* kJsonExtension = ".json";  // a configuration as tesselctl export writes it
constexpr const char* kRestoreSourceFile = "restore-source.fwc";  // the file being restored, copied

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool HasExtension(const std::filesystem::path& path, const char* extension) {
    return Lowered(path.extension().string()) == extension;
}

}  // namespace

KeyboardModel::KeyboardModel(KeyboardModelServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (services_.app != nullptr) state_.present = services_.app->lastDeviceCount.load() > 0;
    if (services_.sets != nullptr)
        state_.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
}

KeyboardModel::~KeyboardModel() {
    if (restoreThread_.joinable()) restoreThread_.join();
}

// ---- What happened ----

void KeyboardModel::OnPresenceChanged(bool present) {
    KeyboardState next = state_;
    next.present = present;
    if (present) {
        Publish(next);
        Refresh();
        return;
    }
    // Nothing of an absent keyboard is known.
    const KeyboardState absent;
    next.activeProfile = absent.activeProfile;
    next.reportRate = absent.reportRate;
    next.effect = absent.effect;
    next.brightness = absent.brightness;
    next.speed = absent.speed;
    next.colour = absent.colour;
    next.gKeyBank = absent.gKeyBank;
    Publish(next);
}

void KeyboardModel::OnGKeyBankChanged() {
    KeyboardState next = state_;
    next.gKeyBank = services_.gKeyBankIsB && services_.gKeyBankIsB() ? "B" : "A";
    Publish(next);
}

void KeyboardModel::Refresh() {
    if (!state_.present || services_.link == nullptr || services_.app == nullptr) return;
    if (Busy()) {
        // The running work holds the link; reading now would wait for it.
        refreshWaiting_ = true;
        return;
    }
    KeyboardState next = state_;
    ReadKeyboard(next);
    Publish(next);
}

void KeyboardModel::ReadKeyboard(KeyboardState& next) {
    next.activeProfile = GetActiveProfile(*services_.link, *services_.app);
    next.gKeyBank = services_.gKeyBankIsB && services_.gKeyBankIsB() ? "B" : "A";
    if (services_.sets != nullptr)
        next.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
    if (next.activeProfile < 0) return;
    LightingModel lighting;
    lighting.SetUiProfile(next.activeProfile);
    if (lighting.ReadLightingState(*services_.link, services_.userFiles) != 0) return;
    lighting.RefreshSelection();
    const DecodedLighting& s = lighting.State();
    const int effect = lighting.SelectedEffect().value_or(s.effectCode);
    next.effect = services_.effectName ? services_.effectName(effect) : std::string();
    if (next.effect.empty()) next.effect = std::to_string(effect);
    next.brightness = s.brightness;
    next.speed = s.speed;
    next.colour = ColourHexText(s.breathingColour);
    next.reportRate = ReportRateHz(s.reportRate);
}

void KeyboardModel::SetWindowBusy(bool busy) {
    windowBusy_ = busy;
    KeyboardState next = state_;
    next.busy = Busy();
    Publish(next);
    if (!Busy() && refreshWaiting_) {
        refreshWaiting_ = false;
        Refresh();
    }
    NoteConfigurationSource();
}

void KeyboardModel::NoteConfigurationSource() {
    if (services_.sets == nullptr) return;
    KeyboardState next = state_;
    next.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
    Publish(next);
}

void KeyboardModel::Publish(KeyboardState next) {
    const std::vector<std::string> changed = ChangedProperties(state_, next);
    state_ = std::move(next);
    if (changed.empty()) return;
    QStringList names;
    for (const std::string& name : changed) names.append(QString::fromStdString(name));
    emit PropertiesChanged(names);
}

// ---- Operations ----

ServiceResult KeyboardModel::Failure(ServiceError error, std::string_view key) const {
    return ServiceResult::Failed(error, services_.texts != nullptr ? services_.texts->Text(key) : std::string(key));
}

ServiceResult KeyboardModel::Guard(bool askWindow) const {
    if (!state_.present || services_.link == nullptr || services_.app == nullptr)
        return Failure(ServiceError::NoKeyboard, kNoKeyboardText);
    if (Busy()) return Failure(ServiceError::Busy, kBusyText);
    if (askWindow && refusal_) {
        if (std::string why = refusal_(); !why.empty()) return ServiceResult::Failed(ServiceError::Refused, why);
    }
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::SelectProfile(int profile) {
    if (profile < 0 || profile >= kProfileCount) return Failure(ServiceError::BadValue, kBadValueText);
    if (ServiceResult guard = Guard(true); !guard.Ok()) return guard;
    // A write whose reply was lost may still have switched: the keyboard is asked which profile it holds.
    const bool switched = SetActiveProfile(*services_.link, *services_.app, profile) == kResultDone ||
                          GetActiveProfile(*services_.link, *services_.app) == profile;
    Refresh();
    if (!switched) return Failure(ServiceError::Refused, kSwitchFailedText);
    emit ProfileSelected(profile);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::SetLighting(const LightingOptions& options) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    const int profile = options.profile.value_or(state_.activeProfile);
    if (profile < 0 || profile >= kProfileCount) return Failure(ServiceError::BadValue, kBadValueText);
    LightingModel lighting;
    lighting.SetUiProfile(profile);
    if (lighting.ReadLightingState(*services_.link, services_.userFiles) != 0)
        return Failure(ServiceError::Refused, kLightingFailedText);
    lighting.RefreshSelection();
    LightingRequest request = options.request;
    if (!options.effect.empty()) {
        request.effect = EffectNamed(options.effect, lighting.Lines(), services_.effectName);
        if (!request.effect) return Failure(ServiceError::BadValue, kBadValueText);
    }
    const LightingRequestOutcome outcome =
        ApplyLightingRequest(lighting, *services_.link, services_.userFiles, request);
    Refresh();
    if (outcome.result == kResultBadValue) return Failure(ServiceError::BadValue, kBadValueText);
    if (!outcome.Ok()) return Failure(ServiceError::Refused, kLightingFailedText);
    emit LightingChanged(profile);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::Backup(const std::string& path) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    if (!std::filesystem::path(path).is_absolute()) return Failure(ServiceError::BadFile, kNotAbsoluteText);
    if (!RefreshDefaultMatrix(*services_.link, *services_.defaultMatrix))
        return Failure(ServiceError::Refused, "MAIN_DEFAULT_MATRIX_NEEDED");
    KeyMatrix matrix;
    {
        std::lock_guard<std::mutex> lock(services_.defaultMatrix->mutex);
        matrix = KeyMatrixFromBytes(services_.defaultMatrix->entries);
    }
    KeyboardReadContext context{*services_.link, *services_.app, matrix, *services_.texts};
    if (BuildImageFileFromKeyboard(context, path) != 1) return Failure(ServiceError::BadFile, kBackupFailedText);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::Info(std::string* json) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    KeyboardStatus status;
    if (ReadKeyboardStatus(*services_.link, *services_.app, services_.app->lastDeviceCount.load(), status) !=
        StatusRead::Done)
        return Failure(ServiceError::Refused, kReadFailedText);
    *json = KeyboardStatusToJson(status, *services_.texts).dump(kJsonIndent);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::Lighting(int profile, std::string* json) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    if (profile < 0) profile = state_.activeProfile;
    if (profile < 0 || profile >= kProfileCount) return Failure(ServiceError::BadValue, kBadValueText);
    const std::optional<LightingStatus> status = ReadLightingStatus(*services_.link, profile, services_.userFiles);
    if (!status) return Failure(ServiceError::Refused, kReadFailedText);
    *json = LightingStatusToJson(*status, *services_.texts).dump(kJsonIndent);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::StartRestore(const std::string& path, std::function<void(ServiceResult)> done) {
    if (ServiceResult guard = Guard(true); !guard.Ok()) return guard;
    const std::filesystem::path file(path);
    if (!file.is_absolute()) return Failure(ServiceError::BadFile, kNotAbsoluteText);
    const bool known = HasExtension(file, kConfigurationExtension) || HasExtension(file, kJsonExtension);
    if (!known || !std::filesystem::is_regular_file(file))
        return Failure(ServiceError::BadFile, kRestoreFailedText);
    if (services_.stateFolder.empty()) return Failure(ServiceError::Refused, kSafetyCopyFailedText);
    if (!RefreshDefaultMatrix(*services_.link, *services_.defaultMatrix))
        return Failure(ServiceError::Refused, "MAIN_DEFAULT_MATRIX_NEEDED");
    if (restoreThread_.joinable()) restoreThread_.join();
    restoreRunning_ = true;
    KeyboardState next = state_;
    next.busy = true;
    Publish(next);
    restoreThread_ = std::thread([this, file, done = std::move(done)]() mutable {
        ServiceResult result = RestoreWork(file);
        QMetaObject::invokeMethod(
            this, [this, result, done = std::move(done)]() mutable { FinishRestore(result, std::move(done)); },
            Qt::QueuedConnection);
    });
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::SetKeyColours(const std::vector<LedColour>& colours) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    const int profile = state_.activeProfile;
    if (profile < 0 || profile >= kProfileCount) return Failure(ServiceError::Refused, kLightingFailedText);
    LightingModel lighting;
    lighting.SetUiProfile(profile);
    if (!lighting.SetKeyColours(*services_.link, services_.userFiles, colours).Ok())
        return Failure(ServiceError::Refused, kLightingFailedText);
    emit KeyColoursChanged(profile);
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::ReadActiveLighting(LightingModel& lighting, KeyColourRow& keyColours) {
    if (ServiceResult guard = Guard(false); !guard.Ok()) return guard;
    const int profile = state_.activeProfile;
    if (profile < 0 || profile >= kProfileCount) return Failure(ServiceError::Refused, kReadFailedText);
    lighting.SetUiProfile(profile);
    if (lighting.ReadLightingState(*services_.link, services_.userFiles) != 0)
        return Failure(ServiceError::Refused, kReadFailedText);
    lighting.RefreshSelection();
    keyColours.fill(0);
    std::vector<int> leds(kLedCount);
    for (int led = 0; led < kLedCount; ++led) leds[static_cast<std::size_t>(led)] = led;
    const int mode = ReadPresentMode(services_.userFiles, profile);
    const std::vector<KeyColour> stored = ReadKeyColours(services_.userFiles, profile, mode, leds);
    for (std::size_t i = 0; i < stored.size() && i < leds.size(); ++i) {
        keyColours[i * 3] = static_cast<uint8_t>(stored[i].colour & 0xFF);
        keyColours[i * 3 + 1] = static_cast<uint8_t>((stored[i].colour >> 8) & 0xFF);
        keyColours[i * 3 + 2] = static_cast<uint8_t>((stored[i].colour >> 16) & 0xFF);
    }
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::SetOpenRgbServer(bool on) {
    if (!openRgbSwitch_) return Failure(ServiceError::Refused, kOpenRgbFailedText);
    return openRgbSwitch_(on);
}

void KeyboardModel::NoteOpenRgbServer(bool listening, uint32_t port) {
    KeyboardState next = state_;
    next.openRgbServer = listening;
    next.openRgbPort = port;
    Publish(next);
}

// The image file to restore, at source: file itself, or the image file a JSON file describes (a JSON file the
// import refuses is a bad file, with the import's reason).
ServiceResult KeyboardModel::CopyRestoreSource(const std::filesystem::path& file, const std::filesystem::path& source) {
    std::error_code failure;
    std::filesystem::create_directories(services_.stateFolder, failure);
    if (!HasExtension(file, kJsonExtension)) {
        std::filesystem::copy_file(file, source, std::filesystem::copy_options::overwrite_existing, failure);
        return failure ? Failure(ServiceError::BadFile, kRestoreFailedText) : ServiceResult::Done();
    }
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ImportConfigurationFile(file, error);
    if (!bytes) return ServiceResult::Failed(ServiceError::BadFile, error);
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return ReplaceFileContent(source, content) ? ServiceResult::Done()
                                               : Failure(ServiceError::BadFile, kRestoreFailedText);
}

ServiceResult KeyboardModel::RestoreWork(const std::filesystem::path& file) {
    // The file is copied first: it may be the safety copy that is about to be moved away.
    const std::filesystem::path source = services_.stateFolder / kRestoreSourceFile;
    if (ServiceResult copied = CopyRestoreSource(file, source); !copied.Ok()) return copied;
    std::error_code failure;
    KeyMatrix matrix;
    {
        std::lock_guard<std::mutex> lock(services_.defaultMatrix->mutex);
        matrix = KeyMatrixFromBytes(services_.defaultMatrix->entries);
    }
    KeyboardReadContext readContext{*services_.link, *services_.app, matrix, *services_.texts};
    std::string error;
    const std::filesystem::path before = SaveBeforeRestore(readContext, services_.stateFolder, error);
    if (before.empty()) {
        std::filesystem::remove(source, failure);
        return Failure(ServiceError::Refused, kSafetyCopyFailedText);
    }
    CollectingPrompt prompt;
    ApplyContext context{*services_.sets,   *services_.link,  *services_.app,
                         *services_.defaultMatrix, prompt, *services_.texts,
                         GetProfileCachePath(services_.userFiles.folder, 0)};
    const RestoreResult restored = RestoreFromFile(context, source);
    std::filesystem::remove(source, failure);
    switch (restored) {
        case RestoreResult::Restored: return ServiceResult::Done();
        case RestoreResult::Refused:
            return ServiceResult::Failed(ServiceError::BadFile, prompt.Messages().empty()
                                                                    ? services_.texts->Text(kRestoreFailedText)
                                                                    : prompt.Messages());
        case RestoreResult::NotSent: break;
    }
    return ServiceResult::Failed(ServiceError::Refused,
                                 FormatWithString(services_.texts->Text(kRestorePartText), before.string()));
}

void KeyboardModel::FinishRestore(ServiceResult result, std::function<void(ServiceResult)> done) {
    if (restoreThread_.joinable()) restoreThread_.join();
    restoreRunning_ = false;
    KeyboardState next = state_;
    next.busy = Busy();
    Publish(next);
    NoteConfigurationSource();
    if (result.error != ServiceError::BadFile) emit ConfigurationReplaced();
    if (refreshWaiting_ || !Busy()) {
        refreshWaiting_ = false;
        Refresh();
    }
    if (done) done(std::move(result));
}

}  // namespace tessel
