// The running program's keyboard: its state as the window and the session-bus interface both show it, the
// operations both offer on it, and a signal for every change, whoever made it (the window, a bus call, or the
// keyboard itself). It lives on the window thread; device threads reach it through ModelDeviceEvents.
#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "base/app_context.h"
#include "base/text_source.h"
#include "config/config_locks.h"
#include "device/device_presence.h"
#include "device/report_transport.h"
#include "lighting/lighting_request.h"
#include "profiles/user_colour_files.h"
#include "service/keyboard_state.h"
#include "service/service_result.h"

namespace tessel {

// What the model reaches the keyboard and the configuration through. Everything here outlives the model.
struct KeyboardModelServices {
    DeviceLink* link = nullptr;
    AppContext* app = nullptr;
    ConfigSets* sets = nullptr;
    DefaultMatrixStore* defaultMatrix = nullptr;
    const TextSource* texts = nullptr;  // the user's language: messages of refusals and failures
    UserColourFiles userFiles;
    // Where the copy of the keyboard's configuration before a restore is kept (empty: a restore is refused).
    std::filesystem::path stateFolder;
    // The G-key bank the keyboard reports (true for bank B).
    std::function<bool()> gKeyBankIsB;
    // An effect's English name by its number (empty when it has none).
    std::function<std::string(int effect)> effectName;
};

// A lighting change asked for by name: the effect by its English name or number, the rest as the request.
struct LightingOptions {
    std::optional<int> profile;  // the active profile when absent
    std::string effect;
    LightingRequest request;
};

class KeyboardModel : public QObject {
    Q_OBJECT
public:
    explicit KeyboardModel(KeyboardModelServices services, QObject* parent = nullptr);
    ~KeyboardModel() override;

    const KeyboardState& State() const { return state_; }
    const KeyboardModelServices& Services() const { return services_; }
    void SetUserFiles(UserColourFiles files) { services_.userFiles = std::move(files); }
    // What the window says when it refuses a change of the keyboard's profile or configuration (the key editor
    // is open, edits wait); empty when it allows it.
    void SetRefusal(std::function<std::string()> refusal) { refusal_ = std::move(refusal); }

    // ---- What happened, on the window thread ----
    void OnPresenceChanged(bool present);
    void OnGKeyBankChanged();
    // The keyboard's lighting, or its active profile, may differ from what the model shows: it is read again
    // (while busy, once the work has finished).
    void Refresh();
    // The window's Apply or restore runs (true) or has finished.
    void SetWindowBusy(bool busy);
    // The working configuration's source may have changed.
    void NoteConfigurationSource();

    // ---- Operations, on the window thread ----
    ServiceResult SelectProfile(int profile);
    ServiceResult SetLighting(const LightingOptions& options);
    ServiceResult Backup(const std::string& path);
    // What tesselctl info --json shows, as JSON text in json.
    ServiceResult Info(std::string* json);
    // Profile's lighting (-1: the active profile's) as tesselctl light --json shows it, as JSON text in json.
    ServiceResult Lighting(int profile, std::string* json);
    // Starts the restore of a configuration file (an image file, or JSON as tesselctl export writes it) after the
    // safety copy; done is called on the window thread with the outcome. A refusal is returned at once (done is
    // not called then).
    ServiceResult StartRestore(const std::string& path, std::function<void(ServiceResult)> done);
    // Per-key colours (keyboard LED numbers) into the active profile's present user mode, stored and sent.
    ServiceResult SetKeyColours(const std::vector<LedColour>& colours);
    // The window painted profile's per-key colours itself (they are on the keyboard and in the light-mode file).
    void NoteKeyColoursPainted(int profile) { emit KeyColoursPainted(profile); }
    // The active profile's lighting, read from the keyboard (effect list, records, the selected effect), in
    // lighting; with the present user mode's key colours from its light-mode file.
    ServiceResult ReadActiveLighting(LightingModel& lighting, KeyColourRow& keyColours);

    // ---- The OpenRGB SDK server ----
    // What switches the server on or off (set by the server); the answer says whether it could.
    void SetOpenRgbSwitch(std::function<ServiceResult(bool on)> change) { openRgbSwitch_ = std::move(change); }
    ServiceResult SetOpenRgbServer(bool on);
    // The server tells whether it listens, and on which port.
    void NoteOpenRgbServer(bool listening, uint32_t port);

signals:
    // The names of the properties whose values changed.
    void PropertiesChanged(const QStringList& names);
    // A profile switch made through the model: the window marks it and shows the profile's keys and lighting.
    void ProfileSelected(int profile);
    // A lighting change made through the model, of profile.
    void LightingChanged(int profile);
    // Per-key colours put into profile's present user mode through the model (its light-mode file holds them).
    void KeyColoursChanged(int profile);
    // Per-key colours of profile painted in the window (NoteKeyColoursPainted); the window shows them already.
    void KeyColoursPainted(int profile);
    // A restore made through the model replaced the working configuration.
    void ConfigurationReplaced();

private:
    // Present, not busy and, when asked, not refused by the window.
    ServiceResult Guard(bool askWindow) const;
    ServiceResult Failure(ServiceError error, std::string_view key) const;
    bool Busy() const { return windowBusy_ || restoreRunning_; }
    void Publish(KeyboardState next);
    void ReadKeyboard(KeyboardState& next);
    // On the restore's thread: the safety copy, then the restore through the window's path.
    ServiceResult RestoreWork(const std::filesystem::path& file);
    ServiceResult CopyRestoreSource(const std::filesystem::path& file, const std::filesystem::path& source);
    void FinishRestore(ServiceResult result, std::function<void(ServiceResult)> done);

    KeyboardModelServices services_;
    std::function<std::string()> refusal_;
    std::function<ServiceResult(bool)> openRgbSwitch_;
    KeyboardState state_;
    bool windowBusy_ = false;
    bool restoreRunning_ = false;
    bool refreshWaiting_ = false;
    std::thread restoreThread_;
};

}  // namespace tessel
