// What the keyboard's own events ask of the main window (the device link asks it; the keyboard model passes on what
// needs no read of the keyboard): the GUI implements it by sending or posting its private messages; tests record
// the calls. Methods are called on library and presence threads, never on the window thread.
#pragma once

namespace tessel {

// Tray icons the device link chooses between.
inline constexpr int kTrayIconAbsent = 128;    // no keyboard
inline constexpr int kTrayIconPresent = 141;   // keyboard present
inline constexpr int kTrayIconTransfer = 142;  // the keyboard reports a transfer in progress

class KeyboardEvents {
public:
    virtual ~KeyboardEvents() = default;

    // G-key bank switched on the keyboard (bankB true for bank B): refresh the G-key marks, the AB indicator
    // and the G-key labels; returns once the window has done so.
    virtual void GKeyBankChanged(bool bankB) = 0;
    // The keyboard's lighting was changed on the keyboard: re-read and show it soon, on the window thread.
    virtual void LightingChangedOnKeyboard() = 0;
    // Shows the transfer icon, or the remembered base icon again.
    virtual void ShowTransferIcon(bool transferring) = 0;

    // Presence: the keyboard arrived (refresh from it; returns once handled), or went away (close the editing
    // dialogs; returns once handled).
    virtual void RefreshFromKeyboard() = 0;
    virtual void KeyboardRemoved() = 0;
    virtual void HideMainWindow() = 0;
    // Returns once the tray icon exists (start-up may still be creating it).
    virtual void WaitUntilTrayReady() = 0;
    virtual void SetTrayBaseIcon(int icon) = 0;
    // Queues the request to show the main window.
    virtual void PostOpen() = 0;
};

}  // namespace tessel
