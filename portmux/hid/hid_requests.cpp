#include "portmux/hid/hid_requests.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>

#include "abi/check_value.h"
#include "abi/keyboard_identity.h"
#include "abi/portmux_functions.h"
#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"
#include "portmux/hid/presence_monitor.h"
#include "portmux/hid/request_registry.h"
#include "portmux/hid/thread_gate.h"
#include "portmux/hid/write_channel.h"

namespace tessel::hid {

namespace {

struct LibraryState {
    RequestRegistry registry;
    WriteChannel writer;
    PresenceMonitor monitor;
};

// Never destroyed: the program never calls End, and the library's threads use this state until the process is
// gone.
LibraryState& State() {
    static auto* state = new LibraryState;
    return *state;
}

// At exit no callback starts any more, so none reaches a program whose objects are being destroyed.
void CloseGateAtExit() { ThreadGate::Instance().Close(kExitGrace); }

// True when the request is well-formed and its check value matches: selector, callback word, tag word and data.
bool Verified(const void* selector, const void* callback, uint32_t tag, const uint8_t* data, uint32_t length,
              uint32_t check) {
    return length <= kMaxOutputLength && CheckValueMatches(selector, callback, tag, data, length, check);
}

const void* AsAddress(PortmuxCallback cb) { return reinterpret_cast<const void*>(cb); }

InterfaceFilter FilterOf(const void* selector) { return ParseSelector(static_cast<const uint8_t*>(selector)); }

void StoreId(uint32_t* idSlot, uint32_t id) {
    if (idSlot != nullptr) *idSlot = id;
}

}  // namespace

int Init(int) {
    static std::once_flag once;
    std::call_once(once, [] {
        TraceLevelFromEnvironment();
        std::atexit(CloseGateAtExit);
    });
    const bool monitorReady = State().monitor.Ready();
    return monitorReady && StartHidapi() ? 1 : 0;
}

int RequestGetDeviceCount(const void* selector, uint32_t, uint32_t, uint32_t check, uint32_t*) {
    if (!Verified(selector, nullptr, 0, nullptr, 0, check)) return 0;
    return static_cast<int>(MatchingPaths(FilterOf(selector)).size());
}

int RequestWriteOne(const void* selector, uint32_t, uint32_t, const uint8_t* data, uint32_t length, uint32_t check,
                    uint32_t*) {
    if (length == 0 || !Verified(selector, nullptr, 0, data, length, check)) return 0;
    return State().writer.WriteOne(FilterOf(selector), {data, length});
}

int RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check, uint32_t* idSlot) {
    if (cb == nullptr || !Verified(selector, AsAddress(cb), tag, nullptr, 0, check)) return 0;
    LibraryState& state = State();
    const InterfaceFilter filter = FilterOf(selector);
    // Counts are reported as changes from the number present now. The interface is opened here so that every
    // report sent after this call returns reaches the read.
    const auto present = static_cast<uint32_t>(MatchingPaths(filter).size());
    auto read = std::make_shared<ReadRequest>(state.registry.NextId(), filter, cb, tag, present);
    if (!read->Ready()) return 0;
    const int opened = present > 0 ? OpenReadNode(filter) : -1;
    state.registry.AddRead(read);
    state.monitor.Watch(read);
    StoreId(idSlot, read->Id());
    StartReadThread(std::move(read), opened);
    return 1;
}

int RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data, uint32_t length,
                       uint32_t check, uint32_t* idSlot) {
    if (length == 0 || !Verified(selector, AsAddress(cb), tag, data, length, check)) return 0;
    LibraryState& state = State();
    if (state.writer.WriteOne(FilterOf(selector), {data, length}) != 1) return 0;
    const uint32_t id = state.registry.NextId();
    state.registry.AddStatusWrite(id);
    StoreId(idSlot, id);
    return 1;
}

int DeleteRequestFromUnitId(uint32_t id) {
    if (id == 0) return 0;
    LibraryState& state = State();
    if (!state.registry.Remove(id)) return 0;
    state.monitor.Nudge();
    return 1;
}

int Debug(int level) { return SetTraceLevel(level); }

int End() {
    LibraryState& state = State();
    state.registry.RemoveAll();
    state.monitor.Nudge();
    state.writer.CloseAll();
    return ThreadGate::Instance().WaitForThreads(kEndWait) ? 1 : 0;
}

// Requests are known by their ids only; no request has a handle, so there is nothing to delete.
int DeleteRequestFromHandle(void*) { return 0; }

int RequestWrite(const void* selector, uint32_t, uint32_t, const uint8_t* data, uint32_t length, uint32_t check,
                 uint32_t*) {
    if (length == 0 || !Verified(selector, nullptr, 0, data, length, check)) return 0;
    return State().writer.WriteEach(FilterOf(selector), {data, length});
}

// The keyboard's interfaces have no status to read back; the request is refused.
int RequestStatusGet(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t*) { return 0; }

int RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length, uint32_t check, uint32_t*) {
    if (length == 0 || !Verified(selector, nullptr, 0, data, length, check)) return 0;
    return State().writer.SendFeature(FilterOf(selector), {data, length});
}

RequestLibrary RequestTable() {
    RequestLibrary table;
#define TESSEL_PORTMUX_IMPL tessel::hid
    TESSEL_PORTMUX_FUNCTIONS(TESSEL_PORTMUX_TABLE_ENTRY)
#undef TESSEL_PORTMUX_IMPL
    return table;
}

}  // namespace tessel::hid
