/*
 * Keeps the keyboard's state on the window thread and carries requests to the worker and back.
 * Post runs the work while the keyboard is held, then queues its outcome to the window thread,
 * where finish takes it into the model before the caller's done runs. Methods that change the
 * state edit a copy and give it to Publish, which stores it and signals what differs. When a
 * keyboard arrives, keyboardPresent_ turns true at once and lets requests through, while the
 * announced presence waits for the read.
 */
#include "service/keyboard_model.h"

#include <mutex>

#include "config/active_profile.h"
#include "config/configuration_source.h"
#include "config/key_button_map.h"
#include "config/text_format.h"
#include "device/keyboard_lock.h"
#include "device/link_turn.h"
#include "lighting/keyboard_status.h"
#include "lighting/lighting_words.h"
#include "profiles/light_mode_file.h"
#include "service/model_texts.h"

namespace tessel {

KeyboardModel::KeyboardModel(KeyboardModelServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    if (services_.app != nullptr) state_.present = services_.app->lastDeviceCount.load() > 0;
    keyboardPresent_ = state_.present;
    if (services_.sets != nullptr)
        state_.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
}

KeyboardModel::~KeyboardModel() = default;

// ---- What happened ----

void KeyboardModel::OnPresenceChanged(bool present) {
    ++presenceGeneration_;
    keyboardPresent_ = present;
    arrivalRead_ = false;
    arrivalReading_ = false;
    if (present) {
        // The keyboard is announced present together with what is read of it, never before.
        if (CanReadConfiguration()) {
            ReadKeyboardOnArrival();
        } else {
            Refresh();
        }
        return;
    }
    // Only what belongs to the keyboard goes back to its defaults; the configuration source, the
    // busy flag and the server's fields are kept.
    KeyboardState next = state_;
    next.present = false;
    // Nothing of an absent keyboard is known.
    const KeyboardState absent;
    next.activeProfile = absent.activeProfile;
    next.reportRate = absent.reportRate;
    next.effect = absent.effect;
    next.brightness = absent.brightness;
    next.speed = absent.speed;
    next.colour = absent.colour;
    next.gKeyBank = absent.gKeyBank;
    activeLighting_.reset();
    Publish(next);
}

void KeyboardModel::OnGKeyBankChanged() {
    KeyboardState next = state_;
    // With no callback to ask, the bank is shown as A.
    next.gKeyBank = services_.gKeyBankIsB && services_.gKeyBankIsB() ? "B" : "A";
    Publish(next);
}

void KeyboardModel::Refresh() {
    // Post and ReadKeyboard use link and app without checking them, so they must be present before
    // anything is queued.
    if (!keyboardPresent_ || services_.link == nullptr || services_.app == nullptr) return;
    // A read that has not started yet gives way to this one: one read serves every change before it began.
    Post([this] { return ReadOutcome(ServiceResult::Done(), KeyboardState{}); },
         [this](Outcome& outcome) { TakeRead(outcome); }, nullptr, "refresh");
}

KeyboardState KeyboardModel::ReadKeyboard(KeyboardState next, std::shared_ptr<ActiveLighting>* lighting,
                                          const LightingModel* reuse, std::optional<int> knownActive) {
    next.activeProfile = knownActive ? *knownActive : GetActiveProfile(*services_.link, *services_.app);
    next.gKeyBank = services_.gKeyBankIsB && services_.gKeyBankIsB() ? "B" : "A";
    if (services_.sets != nullptr)
        next.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
    // Returning before lighting is set leaves it null, here and after a failed lighting read.
    // TakeRead then still takes the profile, bank and source but keeps the lighting values it had.
    if (next.activeProfile < 0) return next;
    auto read = std::make_shared<ActiveLighting>();
    read->profile = next.activeProfile;
    LightingModel& model = read->lighting;
    // A model at hand spares a read only if it is for the active profile and has effect lines: one
    // for profile 2 is passed over while profile 1 is active.
    if (reuse != nullptr && reuse->UiProfile() == next.activeProfile && reuse->Lines().count > 0) {
        model = *reuse;
    } else {
        model.SetUiProfile(next.activeProfile);
        if (model.ReadLightingState(*services_.link, services_.userFiles) != 0) return next;
    }
    model.RefreshSelection();
    const DecodedLighting& s = model.State();
    const int effect = model.SelectedEffect().value_or(s.effectCode);
    next.effect = services_.effectName ? services_.effectName(effect) : std::string();
    // An effect without a name is shown by its number, so 7 becomes the text "7".
    if (next.effect.empty()) next.effect = std::to_string(effect);
    next.brightness = s.brightness;
    next.speed = s.speed;
    next.colour = ColourHexText(s.breathingColour);
    next.reportRate = ReportRateHz(s.reportRate);
    read->keyColours = StoredKeyColours(next.activeProfile);
    *lighting = std::move(read);
    return next;
}

KeyboardModel::Outcome KeyboardModel::ReadOutcome(ServiceResult result, const KeyboardState& base) {
    Outcome outcome;
    outcome.result = std::move(result);
    outcome.state = ReadKeyboard(base, &outcome.lighting);
    return outcome;
}

// The fields the read gives replace the model's; the rest (presence, busy, the server) stays the model's own.
// A read of a keyboard that has left since is dropped.
void KeyboardModel::TakeRead(Outcome& outcome) {
    if (!outcome.state || !keyboardPresent_) return;
    const KeyboardState& read = *outcome.state;
    KeyboardState next = state_;
    next.present = true;
    next.activeProfile = read.activeProfile;
    next.gKeyBank = read.gKeyBank;
    next.configurationSource = read.configurationSource;
    if (outcome.lighting) {
        next.effect = read.effect;
        next.brightness = read.brightness;
        next.speed = read.speed;
        next.colour = read.colour;
        next.reportRate = read.reportRate;
        activeLighting_ = std::move(outcome.lighting);
    }
    Publish(next);
    // Comes after Publish, so that a listener finds the new values in State() as well as in
    // Lighting().
    if (activeLighting_) emit ActiveLightingRead();
}

void KeyboardModel::SetWindowBusy(bool busy) {
    windowBusy_ = busy;
    PublishBusy();
    // The window's work may have changed the keyboard, so the state is read again once it ends.
    if (!busy) Refresh();
}

void KeyboardModel::PublishBusy() {
    KeyboardState next = state_;
    // Busy() also counts configuration requests: if the window finishes while one is outstanding,
    // the state stays busy.
    next.busy = Busy();
    if (services_.sets != nullptr)
        next.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
    Publish(next);
}

void KeyboardModel::NoteConfigurationSource() {
    if (services_.sets == nullptr) return;
    KeyboardState next = state_;
    next.configurationSource = ConfigurationSourceName(services_.sets->WorkingSource.load());
    Publish(next);
}

void KeyboardModel::Publish(KeyboardState next) {
    // The order matters: the states are compared before the old one is overwritten, and the new
    // one is stored before the signal, because KeyboardBus reads the values back from State().
    // Equal states give no signal.
    const std::vector<std::string> changed = ChangedProperties(state_, next);
    state_ = std::move(next);
    if (changed.empty()) return;
    QStringList names;
    for (const std::string& name : changed) names.append(QString::fromStdString(name));
    emit PropertiesChanged(names);
}

KeyColourRow KeyboardModel::StoredKeyColours(int profile) const {
    KeyColourRow row{};
    std::vector<int> leds(kLedCount);
    // Every LED is asked for in ascending order, so entry i of the answer belongs to LED i.
    for (int led = 0; led < kLedCount; ++led) leds[static_cast<std::size_t>(led)] = led;
    const int mode = ReadPresentMode(services_.userFiles, profile);
    const std::vector<KeyColour> stored = ReadKeyColours(services_.userFiles, profile, mode, leds);
    for (std::size_t i = 0; i < stored.size() && i < leds.size(); ++i) {
        // The lowest byte goes first: for LED 2, colour 0x332211 puts 0x11, 0x22 and 0x33 into
        // bytes 6, 7 and 8. LEDs beyond the stored entries stay zero.
        row[i * 3] = static_cast<uint8_t>(stored[i].colour & 0xFF);
        row[i * 3 + 1] = static_cast<uint8_t>((stored[i].colour >> 8) & 0xFF);
        row[i * 3 + 2] = static_cast<uint8_t>((stored[i].colour >> 16) & 0xFF);
    }
    return row;
}

void KeyboardModel::ReloadKeyColours(int profile) {
    if (!activeLighting_ || activeLighting_->profile != profile) return;
    // The held lighting is const, so a changed copy takes its place. A pointer got from Lighting()
    // earlier must not be used after this.
    auto next = std::make_shared<ActiveLighting>(*activeLighting_);
    next->keyColours = StoredKeyColours(profile);
    activeLighting_ = std::move(next);
}

void KeyboardModel::NoteKeyColoursPainted(int profile) {
    // Reloaded before the signal, so listeners find the painted colours in Lighting() if this is
    // the active profile.
    ReloadKeyColours(profile);
    emit KeyColoursPainted(profile);
}

// ---- The worker ----

void KeyboardModel::Post(Work work, Finish finish, Done done, const std::string& replaceKind) {
    // Both the queued task and the replaced callback need done, so they share one copy, and
    // whichever of them runs calls it.
    auto shared = std::make_shared<Done>(std::move(done));
    KeyboardWorker::Replaced replaced;
    if (!replaceKind.empty()) {
        // The later request supersedes this one: its caller is told it is done, as the change it asked for
        // is now part of the later one.
        replaced = [shared] {
            if (*shared) (*shared)(ServiceResult::Done());
        };
    }
    // trace_ is copied while the request is being asked for; the bus clears it as soon as its
    // method returns, which can be before the work runs.
    worker_.Post(
        [this, work = std::move(work), finish = std::move(finish), shared, trace = trace_] {
            Outcome outcome;
            {
                LinkTurn& turn = services_.link->Turn();
                std::lock_guard<LinkTurn> hold(turn);
                // The request's own exchanges are traced: no other thread sends while it holds the turn.
                ReportObserver* const observer = services_.link->Observer();
                if (trace) services_.link->SetObserver(trace.get());
                // Having the turn does not mean the keyboard is held: if KeyboardHeld() is false
                // the work is skipped and the caller gets Busy.
                outcome = turn.KeyboardHeld() ? work() : Outcome::Of(KeyboardInUse());
                // Put back while the turn is still held, so that another thread's exchanges cannot
                // land in this request's trace.
                if (trace) services_.link->SetObserver(observer);
            }
            // The state belongs to the window thread, so the outcome is queued there. As this is
            // the context object, Qt drops the call if the model is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this, outcome = std::move(outcome), finish, shared]() mutable {
                    // finish comes first so that done finds the model updated, and because the
                    // result is moved away for done.
                    if (finish) finish(outcome);
                    if (*shared) (*shared)(std::move(outcome.result));
                },
                Qt::QueuedConnection);
        },
        replaceKind, std::move(replaced));
}

ServiceResult KeyboardModel::KeyboardInUse() const {
    const KeyboardLock* lock = services_.keyboardLock;
    std::string holder = lock != nullptr ? lock->Holder() : std::string();
    // Without a text source the message is just the holder's name, which may be empty; the error
    // code still says Busy.
    if (services_.texts == nullptr) return ServiceResult::Failed(ServiceError::Busy, holder);
    std::string text = holder.empty() ? services_.texts->Text(model_text::kKeyboardInUseUnnamed)
                                      : FormatWithString(services_.texts->Text(model_text::kKeyboardInUse), holder);
    return ServiceResult::Failed(ServiceError::Busy, std::move(text));
}

// ---- Guards ----

ServiceResult KeyboardModel::Failure(ServiceError error, std::string_view key) const {
    // With no text source the key itself serves as the message.
    return ServiceResult::Failed(error, services_.texts != nullptr ? services_.texts->Text(key) : std::string(key));
}

ServiceResult KeyboardModel::Guard(bool askWindow) const {
    // Goes by keyboardPresent_ rather than the announced state, so a keyboard that has arrived but
    // is not yet read already takes requests.
    if (!keyboardPresent_ || services_.link == nullptr || services_.app == nullptr)
        return Failure(ServiceError::NoKeyboard, model_text::kNoKeyboard);
    if (Busy()) return Failure(ServiceError::Busy, model_text::kBusy);
    if (askWindow && refusal_) {
        // Asked last, once the keyboard is known to be present and idle; an empty text means the
        // window allows the change.
        if (std::string why = refusal_(); !why.empty()) return ServiceResult::Failed(ServiceError::Refused, why);
    }
    return ServiceResult::Done();
}

ServiceResult KeyboardModel::SetOpenRgbServer(bool on) {
    // Until a switch has been set the request is refused, since calling an empty std::function
    // would throw.
    if (!openRgbSwitch_) return Failure(ServiceError::Refused, model_text::kOpenRgbFailed);
    return openRgbSwitch_(on);
}

void KeyboardModel::NoteOpenRgbServer(bool listening, uint32_t port) {
    // Flag and port go into one Publish, so listeners learn of both in a single signal.
    KeyboardState next = state_;
    next.openRgbServer = listening;
    next.openRgbPort = port;
    Publish(next);
}

}  // namespace tessel
