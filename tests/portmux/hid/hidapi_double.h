// Test doubles of what the request library reaches of the system: the hidapi functions, the libudev monitor
// functions (with the same C signatures) and the input nodes reads open (input_node.h), playing one or two
// simulated keyboards. Each keyboard shows four interfaces: the command interface (answered by the simulated
// keyboard's model), consumer control, the status output report and its boot keyboard; a device of another
// vendor and another product of the same vendor show the command interface's usages too.
//
// An input node is one end of a socket pair that keeps report boundaries, so a read waits on it with poll() as
// on a hidraw node; pulling a keyboard out hangs its nodes up. Plugging a keyboard in or out sends a udev event
// for each of its interfaces' hidraw nodes to every monitor that follows the hidraw subsystem.
//
// The double also watches the library's use of hidapi: a handle used by two threads at once, or two calls that
// touch hidapi's process-wide error state at once count as breaches, and so does closing a node never opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "portmux/sim/sim_keyboard.h"

namespace tessel::test::hidapi_double {

enum class Role { Command, Consumer, Status, BootKeyboard, Foreign };

// Report id of the consumer-control input reports the double sends: id, usage low byte, usage high byte.
inline constexpr uint8_t kConsumerReportId = 0x03;

// One keyboard (index 0) plugged in with factory memory; the second keyboard absent; udev monitors available;
// nodes open; every record cleared.
void Reset();

// The model behind keyboard 0 or 1.
sim::SimKeyboard& Keyboard(int index = 0);

// Plugging out makes the keyboard's open handles fail and hangs up its nodes for good, as removing a hidraw
// device does; the udev events follow.
void SetPlugged(int index, bool plugged);

// Sends an input report on keyboard 0's consumer-control interface to every node open on it.
void SendConsumerCode(uint16_t usage);
void SendConsumerReport(const std::vector<uint8_t>& report);

// Output reports written to keyboard 0's interfaces of this role, in order.
std::vector<std::vector<uint8_t>> Written(Role role);

// Whether a udev monitor can be had (false: as where no netlink socket is allowed).
void SetDeviceEventsAvailable(bool available);
// A udev event for the hidraw node with this device path, to every monitor that follows hidraw.
void SendDeviceEvent(const std::string& devicePath);
// Every monitor's next receive reports that events were lost (a full socket).
void LoseDeviceEvents();

// While refused, opening an input node fails with EACCES, as for a node the user may not read.
void RefuseInputNodes(bool refuse);
// Nodes open on keyboard 0's interface of this role.
int OpenInputNodes(Role role);

// hidapi handles and input nodes still open.
int OpenHandles();
int Breaches();

}  // namespace tessel::test::hidapi_double
