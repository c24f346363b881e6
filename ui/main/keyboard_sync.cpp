/*
 * Decides when the key map, profile bar and lighting panel are redrawn from the configuration, and
 * for which profile. A finished read goes through ShowArrival to ShowReadConfiguration, which
 * draws key marks, profile button and G keys; lighting is read by separate calls for uiProfile_.
 * While busy_ is set, an arrival or a bank switch leaves just a flag, and SetBusy(false) draws it.
 * Connect has to come first: until then reads and redraws return without effect.
 */
#include "ui/main/keyboard_sync.h"

#include <algorithm>

#include "config/key_tooltips.h"
#include "service/keyboard_model.h"
#include "ui/main/model_wait.h"

namespace tessel {

void KeyboardSync::Connect(KeyboardConnection connection) {
    connection_ = std::move(connection);
}

bool KeyboardSync::GKeyBankIsB() const { return connection_.gKeyBankIsB && connection_.gKeyBankIsB(); }

void KeyboardSync::OnAttached() {
    if (!connection_.Complete()) return;
    connection_.model->OnPresenceChanged(true);
}

void KeyboardSync::OnConfigurationRead() {
    if (!connection_.Complete()) return;
    if (busy_) {
        arrivalWaiting_ = true;
        return;
    }
    ShowArrival();
}

// The active profile's keys and button, as the model read them; its lighting comes to the panel by itself.
void KeyboardSync::ShowArrival() {
    ShowReadConfiguration();
    const int active = connection_.app->activeProfile.load();
    if (active >= 0 && active < kProfileCount) uiProfile_ = active;
}

bool KeyboardSync::ReadFallbackAgain() {
    if (!connection_.Complete() || busy_) return false;
    // Does not return until the model has called done, so the outcome can be handed to the caller
    // as a plain bool.
    const bool read = WaitForModel<bool>([this](auto done) {
        connection_.model->ReadConfigurationAgain(
            [done](const KeyboardModel::WorkOutcome& outcome) { done(outcome.succeeded); });
    });
    if (!read) return false;
    ShowReadConfiguration();
    return true;
}

void KeyboardSync::ShowReadConfiguration() {
    if (!connection_.Complete()) return;
    const int active = connection_.app->activeProfile.load();
    {
        // Held for this block alone, because RefreshGKeys below ends in RefreshGKeyMarks, which
        // takes WorkingConfigLock itself. An active profile of -1 draws block 0 here, yet marks no
        // profile button and leaves uiProfile_ as it was.
        ConfigLock lock(connection_.sets->WorkingConfigLock);
        RefreshKeyButtons(*connection_.sets, std::max(active, 0), GKeyBankIsB(), window_.keys, *connection_.texts);
    }
    window_.keys.SetChangesPending(false);
    if (active >= 0 && active < kProfileCount) {
        window_.profiles.MarkProfile(active);
        uiProfile_ = active;
    }
    RefreshGKeys();
}

void KeyboardSync::OnDetached() {
    if (window_.closeSubDialogs) window_.closeSubDialogs();
}

void KeyboardSync::OnLightingChanged() {
    if (connection_.model == nullptr) return;
    window_.lighting.ReadLightingState(uiProfile_);
}

void KeyboardSync::ShowProfileLighting(int profile) {
    uiProfile_ = profile;
    if (connection_.model == nullptr) return;
    // The attach form: the profile's own colour modes come with its lighting.
    window_.lighting.ReadLightingStateOnAttach(uiProfile_);
}

void KeyboardSync::OnGKeyBankChanged() {
    if (!connection_.Complete()) return;
    if (busy_) {
        gKeysWaiting_ = true;
        return;
    }
    RefreshGKeys();
}

void KeyboardSync::RefreshGKeys() {
    const bool bankB = GKeyBankIsB();
    window_.keys.RefreshGKeyMarks(*connection_.sets, connection_.app->activeProfile.load(), bankB);
    window_.keys.ShowGKeyBank(bankB);
}

void KeyboardSync::SetBusy(bool busy) {
    busy_ = busy;
    if (busy_) return;
    if (arrivalWaiting_) {
        // Both flags go, because ShowArrival redraws the G keys too: an arrival and a bank switch
        // that waited together need one redraw.
        arrivalWaiting_ = gKeysWaiting_ = false;
        ShowArrival();
        return;
    }
    if (gKeysWaiting_) {
        gKeysWaiting_ = false;
        RefreshGKeys();
    }
}

}  // namespace tessel
