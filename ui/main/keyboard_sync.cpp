#include "ui/main/keyboard_sync.h"

#include <algorithm>

#include "config/key_tooltips.h"
#include "profiles/profile_cache.h"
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
    window_.lighting.ReadLightingStateOnArrival(*connection_.link, uiProfile_);
    window_.lighting.RefreshLightingPanel();
}

bool KeyboardSync::ReadConfigurationAgain() {
    if (!connection_.Complete() || busy_) return false;
    EnsureUserDataFolder(connection_.userFiles);  // the cache file the keyboard is read into lives there
    ConfigurationReadContext read{*connection_.sets,  *connection_.link,
                                  *connection_.app,   *connection_.defaultMatrix,
                                  *connection_.texts, GetProfileCachePath(connection_.userFiles.folder, 0)};
    if (!tessel::ReadConfigurationAgain(read)) return false;
    ShowReadConfiguration();
    return true;
}

void KeyboardSync::ShowReadConfiguration() {
    if (!connection_.Complete()) return;
    const int active = connection_.app->activeProfile.load();
    {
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
    if (connection_.link == nullptr) return;
    if (busy_) {
        // Apply holds the link for its whole download; reading now would block the window thread until then.
        lightingWaiting_ = true;
        return;
    }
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
        // An arrival reads the lighting too.
        attachWaiting_ = gKeysWaiting_ = lightingWaiting_ = false;
        Attach();
        return;
    }
    if (gKeysWaiting_) {
        gKeysWaiting_ = false;
        RefreshGKeys();
    }
    if (lightingWaiting_) {
        lightingWaiting_ = false;
        OnLightingChanged();
    }
}

}  // namespace tessel
