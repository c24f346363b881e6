/* The C interface every request library exports (the real one on hidapi, the simulated keyboard, and test
 * doubles). The program binds these by name at run time; nothing links against a library directly. */
#ifndef TESSEL_ABI_PORTMUX_ABI_H
#define TESSEL_ABI_PORTMUX_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PortmuxNotification {
    uint32_t kind;        /* 0: keyboards matching the read's selector changed; 1: an input report arrived */
    uint32_t tag;         /* the tag given to the read that produced it */
    uint32_t value;       /* kind 1: number of data bytes; kind 0: number of matching keyboards now present */
    uint16_t usage;       /* kind 1 on a consumer-control read: the 16-bit consumer usage code */
    uint16_t reserved;
    const uint8_t *data;  /* kind 1: the report bytes (command interface: the 64-byte report, byte 0 = 0x04) */
} PortmuxNotification;

typedef int (*PortmuxCallback)(const PortmuxNotification *n); /* returns 1 */

typedef int (*PortmuxInitFn)(int flags);
typedef int (*PortmuxGetDeviceCountFn)(const void *selector, uint32_t a, uint32_t b, uint32_t check,
                                       uint32_t *idSlot);
typedef int (*PortmuxWriteFn)(const void *selector, uint32_t a, uint32_t b, const uint8_t *data, uint32_t length,
                              uint32_t check, uint32_t *idSlot);
typedef int (*PortmuxAsyncReadFn)(const void *selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                  uint32_t *idSlot);
typedef int (*PortmuxStatusWriteFn)(const void *selector, PortmuxCallback cb, uint32_t tag, const uint8_t *data,
                                    uint32_t length, uint32_t check, uint32_t *idSlot);
typedef int (*PortmuxDeleteByIdFn)(uint32_t id);
typedef int (*PortmuxDebugFn)(int level);
typedef int (*PortmuxEndFn)(void);
typedef int (*PortmuxDeleteByHandleFn)(void *handle);
typedef int (*PortmuxStatusGetFn)(const void *selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                  uint32_t *idSlot);
typedef int (*PortmuxStatusSetFeatureFn)(const void *selector, const uint8_t *data, uint32_t length,
                                         uint32_t check, uint32_t *idSlot);

#ifdef __cplusplus
}
#endif

#endif
