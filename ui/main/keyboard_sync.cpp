#include "ui/main/keyboard_sync.h"

#include "profiles/profile_loading.h"

namespace tessel {

bool KeyboardSync::GKeyBankIsB() const { return connection_.gKeyBankIsB && connection_.gKeyBankIsB(); }

void KeyboardSync::OnAttached() {
    if (!connection_.Complete()) return;
    if (busy_) {
        attachWaiting_ = true;
        return;
    }
    Attach();
}

void KeyboardSync::Attach() {
    ProfileLoadContext load{*connection_.sets,     *connection_.link,  *connection_.app, *connection_.defaultMatrix,
                            connection_.userFiles, *connection_.texts, window_.keys,     GKeyBankIsB()};
    LoadProfileFromKeyboard(load, false);
    const int active = connection_.app->activeProfile.load();
    if (active >= 0 && active < kProfileCount) {
        window_.profiles.MarkProfile(active);
        uiProfile_ = active;
    }
    RefreshGKeys();
    window_.lighting.ReadLightingStateOnAttach(*connection_.link, uiProfile_);
    window_.lighting.RefreshLightingPanel();
}

void KeyboardSync::OnDetached() {
    if (window_.closeSubDialogs) window_.closeSubDialogs();
}

void KeyboardSync::OnLightingChanged() {
    if (connection_.link == nullptr) return;
    window_.lighting.ReadLightingState(*connection_.link, uiProfile_);
    window_.lighting.RefreshLightingPanel();
}

void KeyboardSync::ShowProfileLighting(int profile) {
    uiProfile_ = profile;
    if (connection_.link == nullptr) return;
    // The attach form: the profile's own colour modes come with its lighting.
    window_.lighting.ReadLightingStateOnAttach(*connection_.link, uiProfile_);
    window_.lighting.RefreshLightingPanel();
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
    if (attachWaiting_) {
        attachWaiting_ = gKeysWaiting_ = false;
        Attach();
    } else if (gKeysWaiting_) {
        gKeysWaiting_ = false;
        RefreshGKeys();
    }
}

}  // namespace tessel
