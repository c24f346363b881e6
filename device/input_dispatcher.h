// The one callback the request library calls: command replies to the reply slot, keyboard-side events to the
// main window, device-list changes to the presence logic. Also keeps the two lock-status bytes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "abi/portmux_abi.h"
#include "device/device_events.h"
#include "device/report_transport.h"

namespace tessel {

// Consumer-control codes the keyboard sends on its own.
inline constexpr uint16_t kCodeGKeyBankSwitch = 0x02FF;
inline constexpr uint16_t kCodeLightingChanged = 0x0401;
inline constexpr uint16_t kCodeTransferEnded = 0x1810;
inline constexpr uint16_t kCodeTransferStarted = 0x1811;

inline constexpr uint8_t kLockStatusInitialFlags = 0x02;
inline constexpr uint8_t kGKeyBankBit = 0x01;  // bit 0 of the second lock-status byte: set in bank B

class InputDispatcher {
public:
    // onDeviceCount takes each new device count of the command interface, called on the library's callback
    // thread in the order the counts come. It must return at once: the program hands the count to its
    // PresenceQueue, which runs the presence logic one count at a time on a thread of its own.
    InputDispatcher(DeviceLink& link, DeviceEvents& events, std::function<void(int)> onDeviceCount);
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    // Registers the consumer-control read and then the command-interface read, each with `OnLibraryNotification`
    // as callback; this dispatcher receives what arrives. Results are not examined: a failed registration
    // leaves the program without those notifications.
    void RegisterReads();

    // Sends the two lock-status bytes as the keyboard's output report.
    void WriteLockStatus();

    bool GKeyBankIsB() const;
    std::array<uint8_t, 2> LockStatus() const;
    uint32_t CommandReadId() const { return commandReadId_; }

    // Handles one notification; always returns 1.
    int Dispatch(const PortmuxNotification& n);

    // Waits until the short tray-icon threads started so far have ended (for an orderly exit and tests).
    void WaitForIconThreads();

private:
    void SwitchGKeyBank();
    void StartIconThread(bool transferring);

    DeviceLink& link_;
    DeviceEvents& events_;
    std::function<void(int)> onDeviceCount_;

    mutable std::mutex statusMutex_;
    std::array<uint8_t, 2> lockStatus_{kLockStatusReportId, kLockStatusInitialFlags};
    uint32_t consumerReadId_ = 0;
    uint32_t commandReadId_ = 0;
    uint32_t statusWriteId_ = 0;

    std::mutex iconMutex_;  // the running mark of the tray-icon threads
    std::atomic<int> iconThreadsAlive_{0};
};

// The library callback. Routes to the dispatcher that registered the reads last.
extern "C" int OnLibraryNotification(const PortmuxNotification* n);

}  // namespace tessel
