// The main window's side of the device link: keyboard events arrive on library and presence threads and
// become the window's private messages (sent, so the caller waits, or posted) and tray-icon changes.
#pragma once

#include <atomic>

#include "base/keyboard_events.h"

namespace tessel {

class CTesselDlg;

class MainWindowEvents : public KeyboardEvents {
public:
    explicit MainWindowEvents(CTesselDlg& window) : window_(window) {}

    // From the exit sequence on, every event is dropped and waiting for the tray returns at once.
    void Close() { closing_.store(true); }
    bool Closing() const { return closing_.load(); }

    void GKeyBankChanged(bool bankB) override;
    void LightingChangedOnKeyboard() override;
    void ShowTransferIcon(bool transferring) override;
    void RefreshFromKeyboard() override;
    void KeyboardRemoved() override;
    void HideMainWindow() override;
    void WaitUntilTrayReady() override;
    void SetTrayBaseIcon(int icon) override;
    void PostOpen() override;

private:
    CTesselDlg& window_;
    std::atomic<bool> closing_{false};
};

}  // namespace tessel
