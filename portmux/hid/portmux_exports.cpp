// The C exports of libportmux.so: the request library on hidapi for real keyboards.
#include "device/portmux_abi.h"
#include "portmux/hid/hid_requests.h"

namespace hid = tessel::hid;

#define TESSEL_EXPORT extern "C" __attribute__((visibility("default")))

TESSEL_EXPORT int Init(int flags) { return hid::Init(flags); }

TESSEL_EXPORT int RequestGetDeviceCount(const void* selector, uint32_t a, uint32_t b, uint32_t check,
                                        uint32_t* idSlot) {
    return hid::RequestGetDeviceCount(selector, a, b, check, idSlot);
}

TESSEL_EXPORT int RequestWriteOne(const void* selector, uint32_t a, uint32_t b, const uint8_t* data,
                                  uint32_t length, uint32_t check, uint32_t* idSlot) {
    return hid::RequestWriteOne(selector, a, b, data, length, check, idSlot);
}

TESSEL_EXPORT int RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                   uint32_t* idSlot) {
    return hid::RequestAsyncRead(selector, cb, tag, check, idSlot);
}

TESSEL_EXPORT int RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data,
                                     uint32_t length, uint32_t check, uint32_t* idSlot) {
    return hid::RequestStatusWrite(selector, cb, tag, data, length, check, idSlot);
}

TESSEL_EXPORT int DeleteRequestFromUnitId(uint32_t id) { return hid::DeleteRequestFromUnitId(id); }

TESSEL_EXPORT int Debug(int level) { return hid::Debug(level); }

TESSEL_EXPORT int End(void) { return hid::End(); }

TESSEL_EXPORT int DeleteRequestFromHandle(void* handle) { return hid::DeleteRequestFromHandle(handle); }

TESSEL_EXPORT int RequestWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length,
                               uint32_t check, uint32_t* idSlot) {
    return hid::RequestWrite(selector, a, b, data, length, check, idSlot);
}

TESSEL_EXPORT int RequestStatusGet(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                   uint32_t* idSlot) {
    return hid::RequestStatusGet(selector, cb, tag, check, idSlot);
}

TESSEL_EXPORT int RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length,
                                          uint32_t check, uint32_t* idSlot) {
    return hid::RequestStatusSetFeature(selector, data, length, check, idSlot);
}
