// The running program's keyboard: the one owner of the keyboard above the device link. It holds the keyboard's
// state as every view shows it (the window, the session bus, the OpenRGB server, the profile following), takes
// every view's requests, carries them out on its one worker thread in the order asked, and tells every change,
// whoever made it (a view, or the keyboard itself), by its signals on the window thread. Nothing that asks it
// waits for the keyboard: a request's outcome comes back through its done callback, on the window thread.
#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/app_context.h"
#include "base/text_source.h"
#include "config/config_locks.h"
#include "device/device_presence.h"
#include "device/report_transport.h"
#include "lighting/lighting_request.h"
#include "profiles/user_colour_files.h"
#include "service/keyboard_state.h"
#include "service/keyboard_worker.h"
#include "service/lighting_action.h"
#include "service/service_result.h"

namespace tessel {

class KeyboardLock;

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
    // The lock other programs honour (null: none); the model names its holder when it cannot be had.
    KeyboardLock* keyboardLock = nullptr;
    // What a keyboard that arrives must give first (default matrix, macro capacity), read as the first step of the
    // model's arrival read; none: the presence logic has read it already.
    std::function<void()> readArrivalState{};
};

// A lighting change asked for by name: the effect by its English name or number, the rest as the request.
struct LightingOptions {
    std::optional<int> profile;  // the active profile when absent
    std::string effect;
    LightingRequest request;
};

// The active profile's lighting as the model read or wrote it last: the lighting model (effect list, records,
// the decoded state) and the present user mode's key colours.
struct ActiveLighting {
    int profile = -1;
    LightingModel lighting;
    KeyColourRow keyColours{};
};

class KeyboardModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(ServiceResult)>;

    explicit KeyboardModel(KeyboardModelServices services, QObject* parent = nullptr);
    // Lets the running request finish; the ones not started are dropped, and no signal follows.
    ~KeyboardModel() override;

    const KeyboardState& State() const { return state_; }
    const KeyboardModelServices& Services() const { return services_; }
    void SetUserFiles(UserColourFiles files) { services_.userFiles = std::move(files); }
    // What the window says when it refuses a change of the keyboard's profile or configuration (the key editor
    // is open, edits wait); empty when it allows it.
    void SetRefusal(std::function<std::string()> refusal) { refusal_ = std::move(refusal); }
    // The active profile's lighting as last read; null before the first read and while the keyboard is away.
    const ActiveLighting* Lighting() const { return activeLighting_.get(); }

    // ---- What happened, on the window thread ----
    void OnPresenceChanged(bool present);
    void OnGKeyBankChanged();
    // The keyboard's lighting, or its active profile, may differ from what the model shows: it is read again,
    // once, after the requests already asked for (a read already waiting serves this one too).
    void Refresh();
    // The window's Apply or restore runs (true) or has finished.
    void SetWindowBusy(bool busy);
    // The working configuration's source may have changed.
    void NoteConfigurationSource();

    // ---- Requests, on the window thread; done is called once, on the window thread ----
    void SelectProfile(int profile, Done done);
    // replaceKind: a request of the same kind that has not started yet gives way to this one (its done is
    // called as done, since the later change supersedes it); empty: every request is made.
    void SetLighting(const LightingOptions& options, Done done, const std::string& replaceKind = {});
    void Backup(const std::string& path, Done done);
    // What tesselctl info --json shows, as JSON text in the result's value.
    void Info(Done done);
    // Profile's lighting (-1: the active profile's) as tesselctl light --json shows it, in the result's value.
    void ReadLighting(int profile, Done done);
    // Restores a configuration file (an image file, or JSON as tesselctl export writes it) after the safety copy.
    void Restore(const std::string& path, Done done);
    // Per-key colours (keyboard LED numbers) into the active profile's present user mode, stored and sent.
    void SetKeyColours(const std::vector<LedColour>& colours, Done done, const std::string& replaceKind = {});
    // The window painted profile's per-key colours itself (they are on the keyboard and in the light-mode file).
    void NoteKeyColoursPainted(int profile);

    // Every request asked from now until the next call records its exchanges with the keyboard there (null: none),
    // for a command traced through the program (tesselctl --trace).
    void TraceRequests(std::shared_ptr<ReportObserver> trace) { trace_ = std::move(trace); }

    // Every request asked for so far has been carried out and its outcome delivered to the window thread's
    // queue (tests and benchmarks; the window thread never waits for it).
    void WaitUntilIdle() const { worker_.WaitUntilIdle(); }
    std::size_t RequestsWaiting() const { return worker_.Outstanding(); }
    // The program is ending: no request runs from now on, and the one running has finished when this returns, so
    // the configuration it may be working on can be freed.
    void Shutdown() { worker_.Stop(); }

    // ---- The window ----
    // What the window's work gives back: whether it did what it was asked, and the messages to show the user.
    struct WorkOutcome {
        bool succeeded = false;
        std::vector<std::string> messages;
        bool loaded = false;  // a restore loaded the file into the working configuration (sent or not)
    };
    using WorkDone = std::function<void(const WorkOutcome& outcome)>;
    using LightingDone = std::function<void(const LightingActionOutcome& outcome)>;

    // The keyboard's configuration and the window's lighting have been read since it arrived (a window made later
    // draws them at once).
    bool ArrivalRead() const { return arrivalRead_; }
    // The keyboard's arrival read has been asked for and has not ended.
    bool ArrivalReading() const { return arrivalReading_; }
    // A keyboard arrived while a window shows it: its configuration, the window's lighting (of the keyboard's
    // active profile) and the state are read in one request; ConfigurationRead and ShownLightingChanged follow.
    // done follows on the window thread once it has been read and told (also when the keyboard left meanwhile).
    void ReadKeyboardOnArrival(std::function<void()> done = {});
    // The lighting of the profile the window shows, as the last read or change left it; null before the first.
    const LightingModel* ShownLighting() const { return shownLighting_.get(); }
    // The keyboard's lighting changed on the keyboard: it is read once, for the window and the other views.
    void OnLightingChangedOnKeyboard();
    // A lighting action of the window's panel (or a read for it). done and ShownLightingChanged follow on the
    // window thread; replaceKind as for SetLighting (the latest slider position wins).
    void ChangeLighting(const LightingAction& action, LightingDone done = {}, const std::string& replaceKind = {});
    // Apply: the working configuration is saved to the profile cache and sent (or, for a fallback, the keyboard
    // read again in its place). Refused (done(false) with the message) while other work on the configuration runs.
    void Apply(WorkDone done);
    // The window's restore of a configuration file (a backup, a stored profile): loaded and sent as Apply sends.
    void RestoreFile(const std::string& path, WorkDone done);
    // The keyboard's configuration read again in place of a fallback; done(true) when it could be.
    void ReadConfigurationAgain(WorkDone done);
    // The window's own profile switch (it has asked the user already): the switch, then the profile's lighting
    // read for the window in the form of a profile button.
    void SwitchProfile(int profile, Done done);
    // The firmware update's command: the keyboard told to enter its boot mode.
    void EnterBootMode(Done done);
    // Configuration work (Apply, restore) runs or waits.
    bool ConfigurationBusy() const { return Busy(); }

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
    // The active profile's lighting was read again (Lighting() holds it).
    void ActiveLightingRead();
    // The lighting the window shows changed (ShownLighting() holds it); read: it was read (or a read was tried).
    void ShownLightingChanged(bool read);
    // The keyboard's configuration was read into the working configuration on its arrival (loaded: it could be;
    // otherwise the working configuration is a fallback).
    void ConfigurationRead(bool loaded);
    // The keyboard's arrival is being read (ConfigurationRead follows).
    void ArrivalReadStarted();

private:
    // What a request's work gives back to the window thread.
    struct Outcome {
        ServiceResult result;
        std::optional<KeyboardState> state;            // the keyboard as read after the work
        std::shared_ptr<ActiveLighting> lighting;      // the active profile's lighting as read after the work
        std::shared_ptr<LightingActionOutcome> shown;  // the window's lighting as read or changed by the work
        WorkOutcome work;                              // what configuration work gives the window
        std::optional<bool> configurationLoaded;       // an arrival's read of the configuration

        static Outcome Of(ServiceResult result) {
            Outcome outcome;
            outcome.result = std::move(result);
            return outcome;
        }
    };
    using Work = std::function<Outcome()>;
    using Finish = std::function<void(Outcome&)>;

    // Present, not busy and, when asked, not refused by the window.
    ServiceResult Guard(bool askWindow) const;
    ServiceResult Failure(ServiceError error, std::string_view key) const;
    bool Busy() const { return windowBusy_ || configurationRequests_ > 0; }
    void Publish(KeyboardState next);
    void PublishBusy();
    // Queues work on the worker. It runs holding the keyboard (the link's turn and the lock other programs
    // honour) for its whole length; when that cannot be had within the lock's wait, it fails with Busy naming
    // the holder. finish then runs on the window thread with the outcome, before done.
    void Post(Work work, Finish finish, Done done, const std::string& replaceKind = {});
    ServiceResult KeyboardInUse() const;
    // On the worker: the keyboard's active profile, G-key bank, configuration source and active lighting.
    // reuse: a lighting model just read or written for its UiProfile, taken in place of a read when that is the
    // active profile. knownActive: the active profile when the caller knows it (nothing asks the keyboard then).
    KeyboardState ReadKeyboard(KeyboardState base, std::shared_ptr<ActiveLighting>* lighting,
                               const LightingModel* reuse = nullptr, std::optional<int> knownActive = std::nullopt);
    // On the worker: the refresh read as an outcome.
    Outcome ReadOutcome(ServiceResult result, const KeyboardState& base);
    void TakeRead(Outcome& outcome);
    // The present user mode's key colours of profile, from its light-mode file.
    KeyColourRow StoredKeyColours(int profile) const;
    // The active lighting's key colours of profile taken again from its light-mode file.
    void ReloadKeyColours(int profile);
    // On the worker: the window's lighting action, with the state read after it when it changed the keyboard.
    // active: the active profile the model knew when it was asked (-1: unknown, read then).
    Outcome LightingOutcome(const LightingAction& action, int active);
    // On the worker: the state read, reusing the window's lighting when it is the active profile's.
    void ReadWithShown(Outcome& outcome, const LightingAction& shownRead);
    void TakeShown(Outcome& outcome);
    // The model reads the configuration on arrival (and the window's lighting with it) when it has what that needs.
    bool CanReadConfiguration() const {
        return services_.link != nullptr && services_.app != nullptr && services_.sets != nullptr &&
               services_.defaultMatrix != nullptr && services_.texts != nullptr;
    }
    // Queues configuration work: refused while other such work runs.
    void PostConfigurationWork(std::function<WorkOutcome(UserPrompt& prompt)> work, WorkDone done);
    // On the restore's worker request: the safety copy, then the restore through the window's path.
    ServiceResult RestoreWork(const std::filesystem::path& file);
    ServiceResult CopyRestoreSource(const std::filesystem::path& file, const std::filesystem::path& source);

    KeyboardModelServices services_;
    std::function<std::string()> refusal_;
    std::function<ServiceResult(bool)> openRgbSwitch_;
    std::shared_ptr<ReportObserver> trace_;  // where the requests asked now record their exchanges
    KeyboardState state_;
    std::shared_ptr<const ActiveLighting> activeLighting_;
    bool windowBusy_ = false;
    int configurationRequests_ = 0;  // requests that replace the configuration, asked and not finished
    bool keyboardPresent_ = false;  // what requests go by; the state announces it with the first read
    bool arrivalRead_ = false;
    bool arrivalReading_ = false;
    int shownProfile_ = 0;  // the profile whose lighting the window shows
    std::shared_ptr<const LightingModel> shownLighting_;  // its lighting, on the window thread
    LightingModel workerLighting_;  // the same, on the worker: the panel's lighting model
    bool refreshQueued_ = false;     // a read of the keyboard waits on the worker
    uint64_t presenceGeneration_ = 0;  // counts the keyboard's comings and goings: a read of one that left is dropped
    // Last member: its destructor ends the thread before anything the requests use goes.
    KeyboardWorker worker_;
};

}  // namespace tessel
