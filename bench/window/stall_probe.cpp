/*
 * Every tick measures the steady-clock time since the one before, so a blocked event loop shows as
 * one long gap once the timer fires again.
 */
#include "bench/window/stall_probe.h"

namespace tessel::bench {

namespace {

double Milliseconds(StallProbe::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

StallProbe::StallProbe(std::chrono::milliseconds overBound) : overBound_(overBound) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kProbeInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void StallProbe::Start() {
    longest_ = longestEnd_ = Clock::duration::zero();
    stallsOver_ = ticks_ = 0;
    // The first gap is counted from here, not from the last tick of an earlier run.
    started_ = last_ = Clock::now();
    timer_.start();
}

void StallProbe::Stop() {
    Tick();  // a stall that lasts to the end counts too
    timer_.stop();
}

void StallProbe::Tick() {
    const Clock::time_point now = Clock::now();
    const Clock::duration gap = now - last_;
    last_ = now;
    ++ticks_;
    // Strictly longer: with a bound of 20 ms, a gap of exactly 20 ms is not counted.
    if (gap > overBound_) ++stallsOver_;
    if (gap > longest_) {
        longest_ = gap;
        longestEnd_ = now - started_;
    }
}

double StallProbe::LongestGapMs() const { return Milliseconds(longest_); }

double StallProbe::LongestGapEndS() const { return Milliseconds(longestEnd_) / 1000; }

}  // namespace tessel::bench
