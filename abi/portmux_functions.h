// The twelve functions of the request-library interface as one list, for code that repeats something for
// each of them: resolving them by name, exporting them from a library, building an in-process table.
// X(name, parameters, arguments); every function returns int.
#pragma once

#include "abi/portmux_abi.h"

#define TESSEL_PORTMUX_FUNCTIONS(X)                                                                                  \
    X(Init, (int flags), (flags))                                                                                    \
    X(RequestGetDeviceCount, (const void* selector, uint32_t a, uint32_t b, uint32_t check, uint32_t* idSlot),       \
      (selector, a, b, check, idSlot))                                                                               \
    X(RequestWriteOne,                                                                                               \
      (const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,           \
       uint32_t* idSlot),                                                                                            \
      (selector, a, b, data, length, check, idSlot))                                                                 \
    X(RequestAsyncRead, (const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check, uint32_t* idSlot),  \
      (selector, cb, tag, check, idSlot))                                                                            \
    X(RequestStatusWrite,                                                                                            \
      (const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data, uint32_t length, uint32_t check, \
       uint32_t* idSlot),                                                                                            \
      (selector, cb, tag, data, length, check, idSlot))                                                              \
    X(DeleteRequestFromUnitId, (uint32_t id), (id))                                                                  \
    X(Debug, (int level), (level))                                                                                   \
    X(End, (), ())                                                                                                   \
    X(DeleteRequestFromHandle, (void* handle), (handle))                                                             \
    X(RequestWrite,                                                                                                  \
      (const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length, uint32_t check,           \
       uint32_t* idSlot),                                                                                            \
      (selector, a, b, data, length, check, idSlot))                                                                 \
    X(RequestStatusGet, (const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check, uint32_t* idSlot),  \
      (selector, cb, tag, check, idSlot))                                                                            \
    X(RequestStatusSetFeature,                                                                                       \
      (const void* selector, const uint8_t* data, uint32_t length, uint32_t check, uint32_t* idSlot),                \
      (selector, data, length, check, idSlot))

// Defines the C exports of a request library (a shared object built with hidden visibility), each forwarding
// to the function of the same name in IMPL, a namespace or a class with static functions.
#define TESSEL_PORTMUX_EXPORT_FORWARD(name, params, args) \
    extern "C" __attribute__((visibility("default"))) int name params { return TESSEL_PORTMUX_IMPL::name args; }

// Fills a RequestLibrary `table` with the functions of TESSEL_PORTMUX_IMPL.
#define TESSEL_PORTMUX_TABLE_ENTRY(name, params, args) table.name = &TESSEL_PORTMUX_IMPL::name;
