// The keyboard's own events on their way to the keyboard model and the window. What must be read from the keyboard
// (an arrival, a lighting change made on the keyboard) goes to the model alone, which reads it once for every
// view; what needs no read goes to the window as well. Without a model, everything goes to the window.
#pragma once

#include <atomic>

#include "device/device_events.h"
#include "base/keyboard_events.h"

namespace tessel {

class KeyboardModel;

class ModelDeviceEvents : public DeviceEvents {
public:
    explicit ModelDeviceEvents(KeyboardEvents& window) : window_(window) {}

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
    // Queues call to the model's thread; false when no model hears the events.
    template <typename Call>
    bool Tell(Call call);

    KeyboardEvents& window_;
    std::atomic<KeyboardModel*> model_{nullptr};
};

}  // namespace tessel
