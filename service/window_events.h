// What the keyboard's own events ask of the main window, passed on by the keyboard model's side of the device
// link (ModelDeviceEvents): the GUI implements it with its private messages and tray icon; tests record the
// calls. Methods are called on library and presence threads, never on the window thread.
#pragma once

namespace tessel {

class WindowEvents {
public:
    virtual ~WindowEvents() = default;

    // G-key bank switched on the keyboard (bankB true for bank B): refresh the G-key marks and labels; returns
    // once the window has done so.
    virtual void GKeyBankChanged(bool bankB) = 0;
    // The keyboard's lighting was changed on the keyboard (only while no keyboard model reads it).
    virtual void LightingChangedOnKeyboard() = 0;
    // Shows the transfer icon, or the remembered base icon again.
    virtual void ShowTransferIcon(bool transferring) = 0;
    // The keyboard arrived (only while no keyboard model reads it), or went away (close the editing dialogs;
    // returns once handled).
    virtual void RefreshFromKeyboard() = 0;
    virtual void KeyboardRemoved() = 0;
    virtual void HideMainWindow() = 0;
    // Returns once the tray icon exists (start-up may still be creating it).
    virtual void WaitUntilTrayReady() = 0;
    // The tray icon without a transfer: kTrayIconAbsent or kTrayIconPresent.
    virtual void SetTrayBaseIcon(int icon) = 0;
    // Queues the request to show the main window.
    virtual void PostOpen() = 0;
};

}  // namespace tessel
