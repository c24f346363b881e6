// A long run of report exchanges against the in-process simulated keyboard from several threads at once, with
// faults injected at random into single tries: every exchange's result and reply is checked against what its
// faults must give, and the keyboard's memory at the end against what the writes put there. Update sequences
// (BeginUpdate ... EndUpdate) may be mixed in; the keyboard then also reports whether any report of another
// thread landed inside one. The device test runs it briefly; the soak program at length.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device_constants.h"
#include "portmux/sim/sequence_watch.h"

namespace tessel::test {

// What one try of an exchange meets. Each fault but the slow reply costs the try; the exchange tries again.
enum class SoakFault {
    None,
    NoReply,        // the keyboard stays silent (the request still reaches it)
    WrongEcho,      // the reply carries another command byte
    StatusFF,       // the reply carries failure status 0xFF
    StatusFE,       // the reply carries failure status 0xFE
    Refused,        // the library refuses the report
    UnpluggedSend,  // the keyboard is unplugged as the report is sent, and plugged in again right after
    SlowReply,      // the reply comes late, but within the wait
    Count
};
inline constexpr std::size_t kSoakFaultKinds = static_cast<std::size_t>(SoakFault::Count);

const char* SoakFaultName(SoakFault fault);

struct SoakOptions {
    int threads = 2;
    int exchangesPerThread = 1000;
    uint32_t seed = 1;
    int faultPercent = 10;  // chance of a fault on each try; a tenth of that again for an unplugged start
    TransportTimings timings;
    std::chrono::microseconds slowReply{2000};  // the delay of a slow reply; keep it well within timings.replyWait
    // Chance, in percent, that a thread's next step is an update sequence rather than one exchange. Thread 0
    // then downloads as Apply does (BeginUpdate, 1 to kLongestSequence writes, EndUpdate); the other threads
    // re-read as the lighting refresh does (three reads) or send per-key colours (nine writes), each bracketed
    // the same way. The exchanges inside meet faults as any other; BeginUpdate and EndUpdate meet none.
    int sequencePercent = 0;
};

inline constexpr int kLongestSequence = 12;  // exchanges between BeginUpdate and EndUpdate, at most

struct SoakFigures {
    long exchanges = 0;
    long writes = 0;
    long reads = 0;
    std::array<long, kSoakFaultKinds> faults{};  // injected, by kind (None not counted)
    long unpluggedStarts = 0;                    // exchanges begun while the keyboard was away
    long succeeded = 0;                          // exchanges that ended with the keyboard's good reply
    long wrongResults = 0;                       // an exchange whose result code is not what its faults must give
    long wrongDeliveries = 0;   // a reply that echoes another request, or reads what the keyboard does not hold
    long memoryMismatches = 0;  // bytes of the keyboard's memory that differ from the writes that reached it
    long sequences = 0;                    // update sequences begun
    sim::SequenceFigures sequenceWatch;    // the sequences as the keyboard saw them
    std::chrono::microseconds longestExchange{0};
    std::chrono::microseconds longestWait{0};  // a step's wait for the link, from its start to its first report
    std::string firstProblem;  // the first wrong result or delivery, in words; empty when there was none
};

// Runs the soak; the simulated keyboard is reset first and left in factory state with no faults afterwards.
SoakFigures RunSoak(const SoakOptions& options);

// The longest a step can wait for the link. Waiting threads are served in turn, so a step waits at most for
// one hold of each other thread: a single exchange, or a whole update sequence (its BeginUpdate, at most
// kLongestSequence exchanges and its EndUpdate with the pause before it), each exchange at its worst with
// every try unanswered. Scheduling on a busy machine comes on top.
std::chrono::microseconds WaitBound(const SoakOptions& options);

}  // namespace tessel::test
