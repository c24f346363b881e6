// A short soak of the device link: two threads exchange reports with the simulated keyboard while faults are
// injected into single tries at random. The soak program in bench/device runs the same at length.
#include <gtest/gtest.h>

#include "tests/device/soak_run.h"

namespace tessel::test {
namespace {

TEST(DeviceLinkSoak, EveryExchangeEndsRightAndTheKeyboardHoldsWhatWasWritten) {
    SoakOptions options;
    options.threads = 2;
    options.exchangesPerThread = 1000;
    options.faultPercent = 6;
    // A wait long enough that a slow reply or a busy machine never turns into a missed one; only the injected
    // silent tries pay for it.
    options.timings.replyWait = std::chrono::milliseconds(200);
    options.timings.retryPause = std::chrono::milliseconds(0);
    options.timings.slotPoll = std::chrono::milliseconds(5);
    options.slowReply = std::chrono::microseconds(3000);

    const SoakFigures figures = RunSoak(options);

    EXPECT_EQ(figures.exchanges, 2000);
    EXPECT_EQ(figures.wrongResults, 0) << figures.firstProblem;
    EXPECT_EQ(figures.wrongDeliveries, 0) << figures.firstProblem;
    EXPECT_EQ(figures.memoryMismatches, 0);
    // The run did meet faults of every kind, and most exchanges still succeeded.
    for (std::size_t kind = 1; kind < kSoakFaultKinds; ++kind) {
        EXPECT_GT(figures.faults[kind], 0) << SoakFaultName(static_cast<SoakFault>(kind));
    }
    EXPECT_GT(figures.unpluggedStarts, 0);
    EXPECT_GT(figures.succeeded, figures.exchanges / 2);
}

// Thread 0 downloads in update sequences as Apply does while thread 1 re-reads the lighting and sends per-key
// colours in sequences of its own, with single exchanges between: the keyboard sees every sequence closed by
// the thread that opened it, and no report of another thread inside one.
TEST(DeviceLinkSoak, UpdateSequencesOfTwoThreadsNeverInterleave) {
    SoakOptions options;
    options.threads = 2;
    options.exchangesPerThread = 1000;
    options.faultPercent = 6;
    options.sequencePercent = 30;
    options.timings.replyWait = std::chrono::milliseconds(200);
    options.timings.retryPause = std::chrono::milliseconds(0);
    options.timings.endUpdatePause = std::chrono::milliseconds(0);
    options.timings.slotPoll = std::chrono::milliseconds(5);
    options.slowReply = std::chrono::microseconds(3000);

    const SoakFigures figures = RunSoak(options);

    EXPECT_EQ(figures.exchanges, 2000);
    EXPECT_EQ(figures.wrongResults, 0) << figures.firstProblem;
    EXPECT_EQ(figures.wrongDeliveries, 0) << figures.firstProblem;
    EXPECT_EQ(figures.memoryMismatches, 0);
    const sim::SequenceFigures& seen = figures.sequenceWatch;
    EXPECT_GT(figures.sequences, 100);
    EXPECT_EQ(seen.opened, figures.sequences);
    EXPECT_EQ(seen.closedByOpener, seen.opened);
    EXPECT_EQ(seen.closedByOther, 0);
    EXPECT_EQ(seen.intruding, 0);
    EXPECT_EQ(seen.unmatchedEnds, 0);
    EXPECT_FALSE(seen.openAtEnd);
}

}  // namespace
}  // namespace tessel::test
