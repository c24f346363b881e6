// The keyboard model's requests of the main window: its lighting panel's actions and reads, Apply, the restore of
// a file, the configuration read again, its own profile switch and the firmware update's command. They run on
// the worker like every other request; the window draws what comes back.
#include "config/active_profile.h"
#include "config/configuration_source.h"
#include "config/key_mark_sink.h"
#include "device/command_set.h"
#include "profiles/apply_changes.h"
#include "profiles/backup_restore.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_loading.h"
#include "profiles/profile_selection.h"
#include "service/collecting_prompt.h"
#include "service/keyboard_model.h"
#include "service/model_texts.h"

namespace tessel {

namespace {

// The key marks of a configuration loaded on the worker: the window draws them itself once it hears of it.
class UnshownKeyMarks : public KeyMarkSink {
public:
    void SetMarked(int, bool) override {}
    void SetTooltip(int, const std::string&) override {}
    void RedrawKeyboard() override {}
    void SetChangesPending(bool) override {}
};

}  // namespace

// Outcomes without a shown part pass through without effect, so replies can call this
// unconditionally.
void KeyboardModel::TakeShown(Outcome& outcome) {
    if (!outcome.shown) return;
    // A new const copy is published instead of changing the old one, so whoever still holds the
    // earlier pointer keeps a consistent snapshot.
    shownLighting_ = std::make_shared<const LightingModel>(outcome.shown->lighting);
    emit ShownLightingChanged(outcome.shown->reread);
}

// Runs on the worker: carries out the lighting read for the window, then reads the state for the
// other views. The active profile is asked once and serves both.
void KeyboardModel::ReadWithShown(Outcome& outcome, const LightingAction& shownRead) {
    const int active = GetActiveProfile(*services_.link, *services_.app);
    LightingAction read = shownRead;
    // An unusable profile falls back to the active one, and to 0 if that is unknown: with -1 asked
    // and active 2 it reads 2, with active -1 it reads 0.
    if (read.profile < 0 || read.profile >= kProfileCount) read.profile = active >= 0 ? active : 0;
    outcome.shown = std::make_shared<LightingActionOutcome>(
        CarryOutLightingAction(workerLighting_, *services_.link, services_.userFiles, read));
    // Comes after the action, because it is given workerLighting_ as the action has left it.
    outcome.state = ReadKeyboard(KeyboardState{}, &outcome.lighting, &workerLighting_, active);
}

// Carries out one action of the lighting panel on the worker. The active profile comes in as an
// argument, copied on the window thread by ChangeLighting.
KeyboardModel::Outcome KeyboardModel::LightingOutcome(const LightingAction& action, int active) {
    Outcome outcome;
    outcome.shown = std::make_shared<LightingActionOutcome>(
        CarryOutLightingAction(workerLighting_, *services_.link, services_.userFiles, action));
    // The other views learn of what the window changed: the state follows the lighting as it now stands.
    if (action.Reads() || outcome.shown->write.sent) {
        // A negative number means not known yet and becomes an empty optional, so that -1 is not
        // taken for a profile.
        outcome.state = ReadKeyboard(KeyboardState{}, &outcome.lighting, &workerLighting_,
                                     active >= 0 ? std::optional<int>(active) : std::nullopt);
    }
    return outcome;
}

// Without a link or app it returns without calling done, so a caller must not wait for an answer
// in that case.
void KeyboardModel::ChangeLighting(const LightingAction& action, LightingDone done, const std::string& replaceKind) {
    if (services_.link == nullptr || services_.app == nullptr) return;
    // Remembered for OnLightingChangedOnKeyboard, which reads this profile again when the keyboard
    // reports a change.
    if (action.Reads()) shownProfile_ = action.profile;
    // The active profile as the model knows it now: the worker never reads the window thread's state.
    Post([this, action, active = state_.activeProfile] { return LightingOutcome(action, active); },
         [this, done = std::move(done)](Outcome& outcome) {
             // State and shown lighting are taken over before done runs, so the callback finds the
             // model up to date.
             TakeRead(outcome);
             TakeShown(outcome);
             if (done && outcome.shown) done(*outcome.shown);
         },
         nullptr, replaceKind);
}

void KeyboardModel::OnLightingChangedOnKeyboard() {
    if (!keyboardPresent_ || services_.link == nullptr || services_.app == nullptr) return;
    // Where the configuration cannot be read, the plain refresh takes the place of the lighting
    // read.
    if (!CanReadConfiguration()) return Refresh();
    LightingAction read;
    read.kind = LightingAction::Kind::Read;
    read.profile = shownProfile_;
    // One read for every view: a notification that comes while one waits is served by it.
    Post(
        [this, read] {
            Outcome outcome;
            ReadWithShown(outcome, read);
            return outcome;
        },
        [this](Outcome& outcome) {
            TakeRead(outcome);
            TakeShown(outcome);
        },
        nullptr, "keyboard lighting");
}

// Reads a newly arrived keyboard in one request: configuration first, then lighting and state.
// Where the configuration cannot be read, it refreshes and calls done directly.
void KeyboardModel::ReadKeyboardOnArrival(std::function<void()> done) {
    if (!CanReadConfiguration()) {
        Refresh();
        if (done) done();
        return;
    }
    // Copied now and compared in the reply, to recognise a reading that belongs to an earlier
    // presence of the keyboard.
    const uint64_t generation = presenceGeneration_;
    arrivalReading_ = true;
    emit ArrivalReadStarted();
    Post(
        [this] {
            Outcome outcome;
            // The hook is optional, so it is tested before the call.
            if (services_.readArrivalState) services_.readArrivalState();
            // Must outlive load, which is built with it; both live until the worker step ends.
            UnshownKeyMarks marks;
            ProfileLoadContext load{*services_.sets,        *services_.link,  *services_.app,
                                    *services_.defaultMatrix, services_.userFiles, *services_.texts,
                                    marks,                  services_.gKeyBankIsB && services_.gKeyBankIsB()};
            // Just a return of 1 counts as loaded; any other number is reported as not loaded, and
            // the lighting is read all the same.
            outcome.configurationLoaded = LoadProfileFromKeyboard(load, true) == 1;
            LightingAction read;
            read.kind = LightingAction::Kind::ReadOnArrival;
            read.profile = -1;  // the keyboard's active profile
            ReadWithShown(outcome, read);
            return outcome;
        },
        [this, generation](Outcome& outcome) {
            // Leaves before any member is changed, so an outdated reading cannot overwrite what
            // belongs to a newer arrival. done is not affected, as it sits in the result callback
            // below.
            if (generation != presenceGeneration_) return;  // the keyboard left meanwhile
            arrivalReading_ = false;
            // The request asked for -1, so the profile really read is taken from the lighting
            // model that came back.
            if (outcome.shown) shownProfile_ = outcome.shown->lighting.UiProfile();
            arrivalRead_ = true;
            TakeRead(outcome);
            NoteConfigurationSource();
            emit ConfigurationRead(outcome.configurationLoaded.value_or(false));
            TakeShown(outcome);
        },
        [done = std::move(done)](const ServiceResult&) {
            if (done) done();
        });
}

// ---- Configuration work ----

void KeyboardModel::PostConfigurationWork(std::function<WorkOutcome(UserPrompt& prompt)> work, WorkDone done) {
    // A second request is refused at once, not queued, so configuration work does not pile up
    // behind the one running.
    if (Busy() || services_.link == nullptr || services_.sets == nullptr) {
        WorkOutcome refused;
        // Without a text table the message constant itself is used, so the refusal still carries a
        // message.
        refused.messages.push_back(services_.texts != nullptr ? services_.texts->Text(model_text::kBusy)
                                                              : std::string(model_text::kBusy));
        if (done) done(refused);
        return;
    }
    ++configurationRequests_;
    PublishBusy();
    Post(
        [this, work = std::move(work)] {
            CollectingPrompt prompt;
            Outcome outcome;
            // The prompt lives just for this step, so work must not keep the reference after
            // returning.
            outcome.work = work(prompt);
            // The work's own messages stay first, followed by those the prompt collected.
            outcome.work.messages.insert(outcome.work.messages.end(), prompt.List().begin(), prompt.List().end());
            // What the work changed is read for the other views; work that did nothing reads nothing.
            if (outcome.work.succeeded || outcome.work.loaded)
                outcome.state = ReadKeyboard(KeyboardState{}, &outcome.lighting);
            return outcome;
        },
        [this, done = std::move(done)](Outcome& outcome) {
            // Lowered before done is called, so this work's own count no longer stands in the way
            // if the callback starts another.
            --configurationRequests_;
            TakeRead(outcome);
            PublishBusy();
            if (done) done(outcome.work);
        },
        nullptr);
}

// Sends the pending changes. Messages raised on the way reach the caller through the prompt, and
// the outcome's success flag decides whether the keyboard is read again.
void KeyboardModel::Apply(WorkDone done) {
    PostConfigurationWork(
        [this](UserPrompt& prompt) {
            ApplyContext context{*services_.sets,          *services_.link, *services_.app,
                                 *services_.defaultMatrix, prompt,          *services_.texts,
                                 GetProfileCachePath(services_.userFiles.folder, 0)};
            WorkOutcome outcome;
            outcome.succeeded = ApplyPendingChanges(context);
            return outcome;
        },
        std::move(done));
}

// Hands the given path straight to RestoreFromFile and answers with a WorkOutcome, where Restore
// answers with a ServiceResult.
void KeyboardModel::RestoreFile(const std::string& path, WorkDone done) {
    PostConfigurationWork(
        [this, path](UserPrompt& prompt) {
            ApplyContext context{*services_.sets,          *services_.link, *services_.app,
                                 *services_.defaultMatrix, prompt,          *services_.texts,
                                 GetProfileCachePath(services_.userFiles.folder, 0)};
            const RestoreResult restored = RestoreFromFile(context, path);
            WorkOutcome outcome;
            outcome.succeeded = restored == RestoreResult::Restored;
            // NotSent gives succeeded false but loaded true, so PostConfigurationWork still reads
            // the keyboard again; Refused gives false for both and skips that read.
            outcome.loaded = restored != RestoreResult::Refused;
            return outcome;
        },
        std::move(done));
}

void KeyboardModel::ReadConfigurationAgain(WorkDone done) {
    PostConfigurationWork(
        [this](UserPrompt&) {
            EnsureUserDataFolder(services_.userFiles);  // the cache file the keyboard is read into lives there
            ConfigurationReadContext read{*services_.sets,          *services_.link,  *services_.app,
                                          *services_.defaultMatrix, *services_.texts,
                                          GetProfileCachePath(services_.userFiles.folder, 0)};
            WorkOutcome outcome;
            // The qualifier is needed: inside the member function the plain name would find the
            // member itself, not the free function.
            outcome.succeeded = tessel::ReadConfigurationAgain(read);
            return outcome;
        },
        std::move(done));
}

// The window's own switch. Unlike SelectProfile it does not call Guard or emit ProfileSelected,
// and it brings back the shown lighting along with the state.
void KeyboardModel::SwitchProfile(int profile, Done done) {
    if (profile < 0 || profile >= kProfileCount)
        return done ? done(Failure(ServiceError::BadValue, model_text::kBadValue)) : void();
    if (services_.link == nullptr || services_.app == nullptr)
        return done ? done(Failure(ServiceError::NoKeyboard, model_text::kNoKeyboard)) : void();
    // Set before posting, so a change reported by the keyboard in the meantime is read for the new
    // profile.
    shownProfile_ = profile;
    Post(
        [this, profile] {
            Outcome outcome;
            const bool switched = SwitchKeyboardProfile(*services_.link, *services_.app, profile);
            outcome.result =
                switched ? ServiceResult::Done() : Failure(ServiceError::Refused, model_text::kSwitchFailed);
            LightingAction read;
            read.kind = LightingAction::Kind::ReadOnAttach;
            read.profile = profile;
            // Done after a failed switch too: the lighting of the requested profile is shown,
            // while the state reports the profile the keyboard says is active.
            ReadWithShown(outcome, read);
            return outcome;
        },
        [this](Outcome& outcome) {
            TakeRead(outcome);
            TakeShown(outcome);
        },
        std::move(done));
}

void KeyboardModel::EnterBootMode(Done done) {
    if (services_.link == nullptr) return done ? done(Failure(ServiceError::NoKeyboard, model_text::kNoKeyboard)) : void();
    Post(
        [this] {
            Outcome outcome;
            // Qualified to reach the free function instead of this member. Any result but
            // kResultDone is answered as Refused, and no state is read afterwards.
            if (tessel::EnterBootMode(*services_.link) != kResultDone)
                outcome.result = Failure(ServiceError::Refused, model_text::kNoKeyboard);
            return outcome;
        },
        nullptr, std::move(done));
}

}  // namespace tessel
