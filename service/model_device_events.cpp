#include "service/model_device_events.h"

#include "service/keyboard_model.h"

namespace tessel {

template <typename Call>
void ModelDeviceEvents::Tell(Call call) {
    KeyboardModel* model = model_.load();
    if (model == nullptr) return;
    QMetaObject::invokeMethod(
        model, [model, call] { call(*model); }, Qt::QueuedConnection);
}

void ModelDeviceEvents::GKeyBankChanged(bool bankB) {
    window_.GKeyBankChanged(bankB);
    Tell([](KeyboardModel& model) { model.OnGKeyBankChanged(); });
}

void ModelDeviceEvents::LightingChangedOnKeyboard() {
    window_.LightingChangedOnKeyboard();
    Tell([](KeyboardModel& model) { model.Refresh(); });
}

void ModelDeviceEvents::RefreshFromKeyboard() {
    window_.RefreshFromKeyboard();
    Tell([](KeyboardModel& model) { model.OnPresenceChanged(true); });
}

void ModelDeviceEvents::KeyboardRemoved() {
    window_.KeyboardRemoved();
    Tell([](KeyboardModel& model) { model.OnPresenceChanged(false); });
}

}  // namespace tessel
