// Keyboard arrival and removal: what the program reads from a keyboard that arrives, and how the main window
// and tray icon follow the device count.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "base/app_context.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "device/device_events.h"
#include "device/report_transport.h"

namespace tessel {

// The keyboard's default key matrix, kept for the whole run and read again on every arrival.
struct DefaultMatrixStore {
    std::mutex mutex;
    std::array<uint8_t, kKeyBlockSize> entries{};  // all zero until the first successful read
};

struct PresenceContext {
    DeviceLink& link;
    AppContext& app;
    DeviceEvents& events;
    UserPrompt& prompt;
    const TextSource& texts;
    DefaultMatrixStore& defaultMatrix;
};

// What a keyboard that arrives must give the program before anything else talks to it: the default key matrix
// (a failed read shows "MAIN_DEFAULT_MATRIX_PROMPT" and keeps the old matrix) and the macro capacity from the
// settings block (a failed read keeps the old capacity). Returns true when both reads succeeded.
bool ReadArrivalState(PresenceContext& context);

// Runs on a thread of its own for each device-count change and once at start-up.
int OnDeviceCountChanged(PresenceContext& context, int count);

}  // namespace tessel
