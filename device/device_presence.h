// Keyboard arrival and removal: what the program reads from a keyboard that arrives, and how the main window
// and tray icon follow the device count.
#pragma once

#include <atomic>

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
    // Set by the first successful read. Until then no key block may be sent or translated: against an unread
    // (all-zero) matrix every key left at its default would become 0,0,0 and go dead on the keyboard.
    bool known = false;
};

// Reads the default matrix into the store; true when read. A failed read keeps what the store had.
bool RefreshDefaultMatrix(DeviceLink& link, DefaultMatrixStore& store);

struct PresenceContext {
    DeviceLink& link;
    AppContext& app;
    DeviceEvents& events;
    UserPrompt& prompt;
    const TextSource& texts;
    DefaultMatrixStore& defaultMatrix;
    // Whether the presence logic reads the arrival state itself; false where the keyboard's owner reads it as the
    // first step of its own arrival read (the running program's keyboard model, on its worker).
    std::atomic<bool> readsArrivalState{true};
};

// What a keyboard that arrives must give the program before anything else talks to it: the default key matrix
// (a failed read shows "MAIN_DEFAULT_MATRIX_PROMPT" and keeps the old matrix, known or not) and the macro capacity from the
// settings block (a failed read keeps the old capacity). Returns true when both reads succeeded.
bool ReadArrivalState(PresenceContext& context);

// Runs for each device-count change and once at start-up, on the presence queue's thread: one count at a
// time, in the order they came (presence_queue.h).
int OnDeviceCountChanged(PresenceContext& context, int count);

}  // namespace tessel
