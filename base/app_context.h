// The one record of process-wide state, created zeroed at start-up. Device threads and the window thread read
// and write it, so every field is atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessel {

struct AppContext {
    std::atomic<uint32_t> commandReadId{0};  // request id of the command-interface read
    std::atomic<bool> presence{false};       // the first-arrival decision has been taken
    std::atomic<int> activeProfile{-1};      // active on-board profile cache, 0..2 or -1 = unknown
    std::atomic<uint32_t> macroCapacity{0};  // macro area capacity in bytes: settings byte 11 x 128
    std::atomic<int> lastDeviceCount{0};
    std::atomic<bool> arrivalUnderway{false};   // a keyboard's arrival is being read; lastDeviceCount follows
    std::atomic<bool> openAfterArrival{false};  // the window was asked to open while that arrival was read
};

}  // namespace tessel
