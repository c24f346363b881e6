// Request libraries that fail to bind: one lacks the last export, one refuses to start.
#include <cstdint>

#include "abi/portmux_abi.h"

// C linkage keeps the names unmangled so they can be looked up as written, and default visibility
// exports them even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// INIT_FAILS changes only this result; the exports stay the same.
EXPORT int Init(int) {
#ifdef INIT_FAILS
    return 0;
#else
    return 1;
#endif
}
// The stubs return 0 and leave their output parameters unwritten.
EXPORT int RequestGetDeviceCount(const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return 0; }
EXPORT int RequestWriteOne(const void*, uint32_t, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t*) { return 0; }
EXPORT int RequestAsyncRead(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t*) { return 0; }
EXPORT int RequestStatusWrite(const void*, PortmuxCallback, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t*) {
    return 0;
}
EXPORT int DeleteRequestFromUnitId(uint32_t) { return 0; }
EXPORT int Debug(int) { return 0; }
EXPORT int End(void) { return 0; }
EXPORT int DeleteRequestFromHandle(void*) { return 0; }
EXPORT int RequestWrite(const void*, uint32_t, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t*) { return 0; }
EXPORT int RequestStatusGet(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t*) { return 0; }
#ifndef LACKS_EXPORT
// With LACKS_EXPORT the other eleven functions remain, so binding can fail only on this name.
EXPORT int RequestStatusSetFeature(const void*, const uint8_t*, uint32_t, uint32_t, uint32_t*) { return 0; }
#endif
