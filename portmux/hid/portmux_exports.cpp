// The C exports of libportmux.so: the request library on hidapi for real keyboards.
#include "abi/portmux_functions.h"
#include "portmux/hid/hid_requests.h"

#define TESSEL_PORTMUX_IMPL tessel::hid
TESSEL_PORTMUX_FUNCTIONS(TESSEL_PORTMUX_EXPORT_FORWARD)
