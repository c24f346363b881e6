// In-process simulated keyboard for tests: the process-wide simulated library, reset, bound to a DeviceLink.
#pragma once

#include <memory>

#include "device/report_transport.h"
#include "portmux/sim/sim_portmux.h"

namespace tessel::test {

// Timings short enough for tests that provoke time-outs; the algorithm is the same.
TransportTimings FastTimings();

struct SimLink {
    sim::SimPortmux& portmux;
    sim::SimKeyboard& keyboard;
    std::unique_ptr<DeviceLink> link;

    // From now on the replies to command reach the link cut to length bytes, as from a library that hands over
    // a short report; the keyboard itself handles every request as always. Until the next MakeSimLink.
    void CutRepliesTo(uint8_t command, std::size_t length);

    // Stops routing replies to the link and waits for deliveries in flight.
    ~SimLink();
};

// Resets the simulated keyboard to factory state with zero latency and binds a link to it. The command-interface
// read that routes replies to the link is registered too.
SimLink MakeSimLink(TransportTimings timings = FastTimings());

}  // namespace tessel::test
