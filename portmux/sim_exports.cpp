// The C exports of libportmux-sim.so: the simulated keyboard behind the request-library interface, remembering
// its memory across runs in a state file.
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "device/portmux_abi.h"
#include "portmux/sim_portmux.h"

using tessel::sim::SimPortmux;

namespace {

// TESSEL_SIM_STATE, else $XDG_STATE_HOME/tessel/sim-keyboard.state, else ~/.local/state/tessel/sim-keyboard.state.
std::string StateFilePath() {
    // A variable that is set but empty counts as unset, so the search goes on to the next place. A
    // value that is not empty is returned as it stands, relative or absolute.
    if (const char* path = std::getenv("TESSEL_SIM_STATE"); path != nullptr && path[0] != '\0') return path;
    std::filesystem::path base;
    // Only an absolute path is accepted, as the XDG base directory rules ask; a relative value
    // such as "state" is passed over and HOME is tried instead.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        // With neither folder known the result is an empty string, which Init takes to mean that
        // no state file is attached.
        return {};
    }
    return (base / "tessel" / "sim-keyboard.state").string();
}

}  // namespace

// C linkage keeps each name unmangled, so a program can look it up by its plain name, and default
// visibility keeps it exported even when the library is built with hidden symbols.
#define TESSEL_EXPORT extern "C" __attribute__((visibility("default")))

TESSEL_EXPORT int Init(int flags) {
    static std::once_flag once;
    // The state file is attached before the first ExportInit, and once per process: later Init
    // calls do not look at the environment again. Threads calling Init at the same time wait here
    // until the attaching is done. If it throws, the flag stays unset and the next Init tries
    // again.
    std::call_once(once, [] {
        const std::string path = StateFilePath();
        if (!path.empty()) SimPortmux::Instance().UseStateFile(path);
    });
    return SimPortmux::ExportInit(flags);
}

// Like the exports below, this keeps no state and checks nothing itself: the arguments go on
// unchanged and the simulator's result comes back as it is.
TESSEL_EXPORT int RequestGetDeviceCount(const void* selector, uint32_t a, uint32_t b, uint32_t check,
                                        uint32_t* idSlot) {
    return SimPortmux::ExportGetDeviceCount(selector, a, b, check, idSlot);
}

TESSEL_EXPORT int RequestWriteOne(const void* selector, uint32_t a, uint32_t b, const uint8_t* data,
                                  uint32_t length, uint32_t check, uint32_t* idSlot) {
    return SimPortmux::ExportWriteOne(selector, a, b, data, length, check, idSlot);
}

TESSEL_EXPORT int RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                   uint32_t* idSlot) {
    return SimPortmux::ExportAsyncRead(selector, cb, tag, check, idSlot);
}

TESSEL_EXPORT int RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data,
                                     uint32_t length, uint32_t check, uint32_t* idSlot) {
    return SimPortmux::ExportStatusWrite(selector, cb, tag, data, length, check, idSlot);
}

TESSEL_EXPORT int DeleteRequestFromUnitId(uint32_t id) { return SimPortmux::ExportDeleteById(id); }
TESSEL_EXPORT int Debug(int level) { return SimPortmux::ExportDebug(level); }
TESSEL_EXPORT int End(void) { return SimPortmux::ExportEnd(); }
TESSEL_EXPORT int DeleteRequestFromHandle(void* handle) { return SimPortmux::ExportDeleteByHandle(handle); }

// Shares ExportWriteOne with RequestWriteOne, so a change to that function alters both exports.
TESSEL_EXPORT int RequestWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length,
                               uint32_t check, uint32_t* idSlot) {
    return SimPortmux::ExportWriteOne(selector, a, b, data, length, check, idSlot);
}

TESSEL_EXPORT int RequestStatusGet(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                   uint32_t* idSlot) {
    return SimPortmux::ExportStatusGet(selector, cb, tag, check, idSlot);
}

TESSEL_EXPORT int RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length,
                                          uint32_t check, uint32_t* idSlot) {
    return SimPortmux::ExportStatusSetFeature(selector, data, length, check, idSlot);
}
