// A test double of the hidapi functions the request library calls, with the same C signatures, playing one or
// two simulated keyboards. Each keyboard shows four interfaces: the command interface (answered by the
// simulated keyboard's model), consumer control, the status output report and its boot keyboard; a device of
// another vendor and another product of the same vendor show the command interface's usages too.
//
// The double also watches the library's use of hidapi: a handle used by two threads at once for anything but
// reads, a handle closed while it is read, or two calls that touch hidapi's process-wide error state at once
// count as breaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "portmux/sim/sim_keyboard.h"

namespace tessel::test::hidapi_double {

enum class Role { Command, Consumer, Status, BootKeyboard, Foreign };

// Report id of the consumer-control input reports the double sends: id, usage low byte, usage high byte.
inline constexpr uint8_t kConsumerReportId = 0x03;

// One keyboard (index 0) plugged in with factory memory; the second keyboard absent; every record cleared.
void Reset();

// The model behind keyboard 0 or 1.
sim::SimKeyboard& Keyboard(int index = 0);

// Plugging out makes the keyboard's open handles fail for good, as a removed hidraw node does.
void SetPlugged(int index, bool plugged);

// Sends an input report on keyboard 0's consumer-control interface to every handle open on it.
void SendConsumerCode(uint16_t usage);
void SendConsumerReport(const std::vector<uint8_t>& report);

// Output reports written to keyboard 0's interfaces of this role, in order.
std::vector<std::vector<uint8_t>> Written(Role role);

int OpenHandles();
int Breaches();

}  // namespace tessel::test::hidapi_double
