/*
 * Passes keyboard events to the model through its thread's event queue, and to the window by
 * direct call on the reporting thread.
 */
#include "service/model_device_events.h"

#include "service/keyboard_model.h"

namespace tessel {

template <typename Call>
bool ModelDeviceEvents::Tell(Call call) {
    // Loaded once, so the test and the queued call use the same pointer even if Observe changes it
    // meanwhile.
    KeyboardModel* model = model_.load();
    if (model == nullptr) return false;
    QMetaObject::invokeMethod(
        model, [model, call] { call(*model); }, Qt::QueuedConnection);
    return true;
}

void ModelDeviceEvents::GKeyBankChanged(bool bankB) {
    window_.GKeyBankChanged(bankB);
    Tell([](KeyboardModel& model) { model.OnGKeyBankChanged(); });
}

void ModelDeviceEvents::LightingChangedOnKeyboard() {
    // The window hears of this only when no model took it, so the change is not handled twice.
    if (!Tell([](KeyboardModel& model) { model.OnLightingChangedOnKeyboard(); })) window_.LightingChangedOnKeyboard();
}

void ModelDeviceEvents::RefreshFromKeyboard() {
    if (!Tell([](KeyboardModel& model) { model.OnPresenceChanged(true); })) window_.RefreshFromKeyboard();
}

void ModelDeviceEvents::KeyboardRemoved() {
    window_.KeyboardRemoved();
    Tell([](KeyboardModel& model) { model.OnPresenceChanged(false); });
}

}  // namespace tessel
