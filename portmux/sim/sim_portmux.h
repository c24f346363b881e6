// The simulated keyboard served through the request-library interface: reads, notifications on threads of
// its own (command replies and consumer codes on separate threads), presence changes, and the state file.
// The shared library exports the C functions of one process-wide instance; tests use the same instance
// in-process through InProcessTable().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abi/request_table.h"
#include "portmux/sim/sim_keyboard.h"

namespace tessel::sim {

class SimPortmux {
public:
    static SimPortmux& Instance();

    // Forgets every read, restores factory memory and default faults, and plugs the keyboard in.
    // The state file is neither read nor written until UseStateFile is called.
    void Reset();

    // Keeps the keyboard's memory in this file: loads it now when it exists, saves after each change.
    void UseStateFile(const std::string& path);

    SimKeyboard& Keyboard();

    // Keyboard-side events, delivered to consumer-control reads as kind-1 notifications with this usage.
    void SendConsumerCode(uint16_t usage);
    // Unplug or re-plug: every read gets a kind-0 notification with the new count.
    void SetPlugged(bool plugged);

    // Waits until every notification queued so far has been delivered.
    void Drain();

    // The last lock-status bytes written with RequestStatusWrite.
    std::vector<uint8_t> LastLockStatus();

    // The twelve exports of this instance as a table, for binding in-process.
    static RequestLibrary InProcessTable();

    // The twelve functions of the request-library interface, served by the process-wide instance; the shared
    // library's C exports forward to these.
    static int Init(int flags);
    static int RequestGetDeviceCount(const void* selector, uint32_t a, uint32_t b, uint32_t check, uint32_t* idSlot);
    static int RequestWriteOne(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length,
                               uint32_t check, uint32_t* idSlot);
    static int RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                uint32_t* idSlot);
    static int RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data,
                                  uint32_t length, uint32_t check, uint32_t* idSlot);
    static int DeleteRequestFromUnitId(uint32_t id);
    static int Debug(int level);
    static int End();
    static int DeleteRequestFromHandle(void* handle);
    static int RequestWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length,
                            uint32_t check, uint32_t* idSlot);
    static int RequestStatusGet(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                uint32_t* idSlot);
    static int RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length, uint32_t check,
                                       uint32_t* idSlot);

    ~SimPortmux();

private:
    SimPortmux();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessel::sim
