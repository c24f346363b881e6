// The keyboard's own events on their way to the window, also told to the keyboard model: every event goes on to
// the window's handler as before, and what changes the model's state is queued to the model's thread.
#pragma once

#include <atomic>

#include "device/device_events.h"

namespace tessel {

class KeyboardModel;

class ModelDeviceEvents : public DeviceEvents {
public:
    explicit ModelDeviceEvents(DeviceEvents& window) : window_(window) {}

    // The model that hears the events from now on; null stops them (it must then outlive queued calls).
    void Observe(KeyboardModel* model) { model_.store(model); }

    void GKeyBankChanged(bool bankB) override;
    void LightingChangedOnKeyboard() override;
    void ShowTransferIcon(bool transferring) override { window_.ShowTransferIcon(transferring); }
    void RefreshFromKeyboard() override;
    void KeyboardRemoved() override;
    void HideMainWindow() override { window_.HideMainWindow(); }
    void WaitUntilTrayReady() override { window_.WaitUntilTrayReady(); }
    void SetTrayBaseIcon(int icon) override { window_.SetTrayBaseIcon(icon); }
    void PostOpen() override { window_.PostOpen(); }

private:
    template <typename Call>
    void Tell(Call call);

    DeviceEvents& window_;
    std::atomic<KeyboardModel*> model_{nullptr};
};

}  // namespace tessel
