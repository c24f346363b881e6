// The one record of process-wide state, created zeroed at start-up.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessel {

struct AppContext {
    std::atomic<uint32_t> commandReadId{0};  // request id of the command-interface read
    void* mainWindow = nullptr;              // the main window (GUI only; opaque to the core)
    int arrowStates[2] = {0, 0};             // the two arrow-picture states of the main window
    std::atomic<bool> presence{false};       // the first-arrival decision has been taken
    void* instanceMutex = nullptr;           // single-instance guard (GUI only)
    int switchState = 0;                     // switch mode of the main window
    std::atomic<int> activeProfile{-1};      // active on-board profile cache, 0..2 or -1 = unknown
    std::atomic<uint32_t> macroCapacity{0};  // macro area capacity in bytes: settings byte 11 x 128
    std::atomic<int> lastDeviceCount{0};
    void* settingsKey = nullptr;             // the open settings key (own key of the settings store)
};

}  // namespace tessel
