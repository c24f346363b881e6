// How the main window follows the keyboard model: a keyboard that arrives is read into the configuration by the
// model and then shown, one that leaves closes the editors, and a G-key bank switch relabels the G keys. While
// configuration work (Apply, a restore) holds the configuration on the model's worker, the window thread must not
// wait for its lock, so what is drawn from it meanwhile is drawn as soon as that work has finished.
#pragma once

#include <functional>

#include "ui/main/keyboard_connection.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/profile_bar.h"

namespace tessel {

class KeyboardSync {
public:
    struct Window {
        KeyboardMap& keys;
        ProfileBar& profiles;
        LightingPanel& lighting;
        // Asks the sub-dialogs to close and moves the focus away from them.
        std::function<void()> closeSubDialogs;
    };

    explicit KeyboardSync(Window window) : window_(std::move(window)) {}

    void Connect(KeyboardConnection connection);
    const KeyboardConnection& Connection() const { return connection_; }

    // The keyboard arrived (PROF): the model reads its profile and lighting; the window shows them when they come.
    void OnAttached();
    // The model has read the keyboard's configuration on its arrival: shown (OnConfigurationRead waits while
    // busy).
    void OnConfigurationRead();
    // The keyboard left: close the editors.
    void OnDetached();
    // A working configuration that is a fallback, read from the keyboard again: on success it is shown as on
    // arrival (key marks, the active profile's button, nothing pending), the lighting aside. False, with nothing
    // changed, when the keyboard still cannot be read or an Apply holds the configuration.
    bool ReadFallbackAgain();
    // The configuration the keyboard gave shown: key marks and G keys of the active profile, its button marked,
    // nothing pending.
    void ShowReadConfiguration();
    // A profile button: profile (0..2) becomes the shown one; its lighting and its colour modes are read and
    // shown.
    void ShowProfileLighting(int profile);
    // The shown profile's lighting read again and shown (the language changed, or the keyboard changed it).
    void OnLightingChanged();
    // The G-key bank switched (0x5045).
    void OnGKeyBankChanged();

    // While busy, events that need the configuration wait; SetBusy(false) runs them.
    void SetBusy(bool busy);

    // The profile whose lighting the window shows and edits, 0..2.
    int UiProfile() const { return uiProfile_; }
    void SetUiProfile(int profile) {
        if (profile >= 0 && profile < kProfileCount) uiProfile_ = profile;
    }
    bool GKeyBankIsB() const;

private:
    void ShowArrival();
    void RefreshGKeys();

    Window window_;
    KeyboardConnection connection_;
    int uiProfile_ = 0;
    bool busy_ = false;
    bool arrivalWaiting_ = false;
    bool gKeysWaiting_ = false;
};

}  // namespace tessel
