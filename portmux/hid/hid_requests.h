// The twelve requests of the request library, served over hidapi. portmux_exports.cpp exports them with C
// linkage from libportmux.so; tests call them in-process through RequestTable().
#pragma once

#include <cstdint>

#include "abi/portmux_abi.h"
#include "abi/request_table.h"

namespace tessel::hid {

int Init(int flags);
int RequestGetDeviceCount(const void* selector, uint32_t a, uint32_t b, uint32_t check, uint32_t* idSlot);
int RequestWriteOne(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,
                    uint32_t* idSlot);
int RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check, uint32_t* idSlot);
int RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data, uint32_t length,
                       uint32_t check, uint32_t* idSlot);
int DeleteRequestFromUnitId(uint32_t id);
int Debug(int level);
int End();
int DeleteRequestFromHandle(void* handle);
int RequestWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,
                 uint32_t* idSlot);
int RequestStatusGet(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check, uint32_t* idSlot);
int RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length, uint32_t check,
                            uint32_t* idSlot);

// The functions above as a table, for binding in-process.
RequestLibrary RequestTable();

}  // namespace tessel::hid
