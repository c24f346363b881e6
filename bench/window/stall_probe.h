// How long the window thread goes without serving its event loop: a timer on that thread ticks every millisecond,
// and the longest gap between two ticks is the longest stall a user could have met (a click, a repaint or a
// tray-menu request waits that long).
#pragma once

#include <QTimer>
#include <chrono>
#include <cstddef>

namespace tessel::bench {

// The probe's tick: the shortest interval Qt's precise timers keep.
inline constexpr std::chrono::milliseconds kProbeInterval{1};

class StallProbe {
public:
    using Clock = std::chrono::steady_clock;

    // overBound: a gap longer than this counts as a stall in StallsOver().
    explicit StallProbe(std::chrono::milliseconds overBound);

    // Window thread: starts ticking (and forgets what an earlier run measured), and stops.
    void Start();
    void Stop();

    double LongestGapMs() const;
    // When the longest gap ended, in seconds since Start.
    double LongestGapEndS() const;
    // Gaps longer than the bound given at construction.
    std::size_t StallsOver() const { return stallsOver_; }
    std::size_t Ticks() const { return ticks_; }

private:
    void Tick();

    const Clock::duration overBound_;
    QTimer timer_;
    Clock::time_point started_, last_;
    Clock::duration longest_{};
    Clock::duration longestEnd_{};
    std::size_t stallsOver_ = 0;
    std::size_t ticks_ = 0;
};

}  // namespace tessel::bench
