#include "device/device_presence.h"

#include "device/command_set.h"

namespace tessel {

bool RefreshDefaultMatrix(DeviceLink& link, DefaultMatrixStore& store) {
    std::array<uint8_t, kKeyBlockSize> matrix{};
    if (ReadDefaultMatrix(link, matrix) != kResultDone) return false;
    std::lock_guard lock(store.mutex);
    store.entries = matrix;
    store.known = true;
    return true;
}

bool ReadArrivalState(PresenceContext& context) {
    bool complete = true;
    if (!RefreshDefaultMatrix(context.link, context.defaultMatrix)) {
        complete = false;
        context.prompt.ShowMessage(context.texts.Text("MAIN_DEFAULT_MATRIX_PROMPT"));
    }
    std::array<uint8_t, kSettingsSize> settings{};
    if (ReadSettings(context.link, settings) == kResultDone) {
        context.app.macroCapacity.store(static_cast<uint32_t>(settings[kSettingsMacroCapacity]) * kMacroCapacityUnit);
    } else {
        complete = false;
    }
    return complete;
}

int OnDeviceCountChanged(PresenceContext& context, int count) {
    // Counts arrive one at a time and in order (PresenceQueue), so the last count stored at the end is the one
    // this count follows.
    if (count == context.app.lastDeviceCount.load()) return 0;
    if (count != 0) {
        context.app.arrivalUnderway.store(true);
        // The keyboard's state is read once the program is ready in the tray, so that start-up never waits for
        // a keyboard found at start.
        context.events.WaitUntilTrayReady();
        if (context.readsArrivalState.load()) ReadArrivalState(context);
        context.events.RefreshFromKeyboard();
    } else {
        context.app.activeProfile.store(-1);
        context.events.KeyboardRemoved();
        context.events.HideMainWindow();
        context.events.WaitUntilTrayReady();
    }
    context.events.SetTrayBaseIcon(count != 0 ? kTrayIconPresent : kTrayIconAbsent);
    context.app.lastDeviceCount.store(count);
    context.app.arrivalUnderway.store(false);
    // The window opens at the first arrival (unless the program started in the tray), and when it was asked to
    // open while this arrival was still being read.
    const bool firstArrival = !context.app.presence.exchange(true);
    const bool openAsked = context.app.openAfterArrival.exchange(false);
    if (count != 0 && (firstArrival || openAsked)) context.events.PostOpen();
    return 0;
}

}  // namespace tessel
