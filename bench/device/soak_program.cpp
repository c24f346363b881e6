// The device link soaked at length: threads exchanging reports with the in-process simulated keyboard, partly
// in update sequences, while faults are injected into single tries at random, then the figures: exchanges,
// faults by kind, wrong results, wrong deliveries and memory mismatches (all three must be 0), the sequences as
// the keyboard saw them (none with another thread's report inside, each closed by its opener), and the longest
// wait for the link beside its bound. Usage: device_soak [exchanges per thread] [threads] [seed]
// [sequence percent]. Ends with status 1 when a check failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/device/soak_run.h"

namespace {

using tessel::test::SoakFault;

constexpr int kDefaultExchangesPerThread = 50000;
constexpr int kDefaultThreads = 2;
constexpr int kFaultPercent = 10;
constexpr int kDefaultSequencePercent = 30;
// What the machine's scheduling may add to the wait bound: waking the next thread, a busy machine's delays.
constexpr std::chrono::milliseconds kSchedulingSlack{100};

int Argument(int argc, char** argv, int index, int fallback) {
    return argc > index ? std::atoi(argv[index]) : fallback;
}

tessel::TransportTimings SoakTimings() {
    tessel::TransportTimings timings;
    // A silent try costs a whole wait; 100 ms keeps a long run within minutes while a slow reply (2 ms) on a
    // busy machine stays well within it.
    timings.replyWait = std::chrono::milliseconds(100);
    timings.retryPause = std::chrono::milliseconds(0);
    timings.slotPoll = std::chrono::milliseconds(5);
    timings.endUpdatePause = std::chrono::milliseconds(1);
    return timings;
}

bool SequencesClean(const tessel::sim::SequenceFigures& s, long sequences) {
    return s.opened == sequences && s.closedByOpener == s.opened && s.closedByOther == 0 && s.intruding == 0 &&
           s.unmatchedEnds == 0 && !s.openAtEnd;
}

}  // namespace

int main(int argc, char** argv) {
    tessel::test::SoakOptions options;
    options.exchangesPerThread = Argument(argc, argv, 1, kDefaultExchangesPerThread);
    options.threads = Argument(argc, argv, 2, kDefaultThreads);
    options.seed = static_cast<uint32_t>(Argument(argc, argv, 3, 1));
    options.sequencePercent = Argument(argc, argv, 4, kDefaultSequencePercent);
    options.faultPercent = kFaultPercent;
    options.timings = SoakTimings();

    const auto started = std::chrono::steady_clock::now();
    const tessel::test::SoakFigures f = tessel::test::RunSoak(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("exchanges          %ld (%ld writes, %ld reads) from %d threads in %.1f s\n", f.exchanges, f.writes,
                f.reads, options.threads, seconds);
    std::printf("succeeded          %ld\n", f.succeeded);
    std::printf("faults injected:\n");
    long faults = f.unpluggedStarts;
    for (std::size_t kind = 1; kind < tessel::test::kSoakFaultKinds; ++kind) {
        std::printf("  %-18s %ld\n", tessel::test::SoakFaultName(static_cast<SoakFault>(kind)), f.faults[kind]);
        faults += f.faults[kind];
    }
    std::printf("  %-18s %ld\n", "unplugged at start", f.unpluggedStarts);
    std::printf("  %-18s %ld\n", "all", faults);
    std::printf("wrong results      %ld\n", f.wrongResults);
    std::printf("wrong deliveries   %ld\n", f.wrongDeliveries);
    std::printf("memory mismatches  %ld bytes\n", f.memoryMismatches);
    const tessel::sim::SequenceFigures& s = f.sequenceWatch;
    std::printf("update sequences   %ld begun, %ld opened and %ld closed by their opener on the keyboard\n",
                f.sequences, s.opened, s.closedByOpener);
    std::printf("  reports inside another thread's sequence %ld, closed by another thread %ld, unmatched ends %ld%s\n",
                s.intruding, s.closedByOther, s.unmatchedEnds, s.openAtEnd ? ", one left open" : "");
    const auto bound = tessel::test::WaitBound(options) + kSchedulingSlack;
    std::printf("longest wait       %.1f ms for the link (bound %.1f ms)\n", f.longestWait.count() / 1000.0,
                bound.count() / 1000.0);
    std::printf("longest exchange   %.1f ms, its wait included\n", f.longestExchange.count() / 1000.0);
    if (!f.firstProblem.empty()) std::printf("first problem      %s\n", f.firstProblem.c_str());
    const bool clean = f.wrongResults == 0 && f.wrongDeliveries == 0 && f.memoryMismatches == 0 &&
                       SequencesClean(s, f.sequences) && f.longestWait <= bound;
    return clean ? 0 : 1;
}
