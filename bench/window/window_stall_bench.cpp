// The window thread's longest stall while the keyboard is kept busy by others: the running program is put
// together in this process (window, keyboard model, session-bus interface, OpenRGB server) on the simulated
// keyboard answering each report after 1 ms, and a 1 ms timer on the window thread measures the longest gap
// between its ticks while
//   - an OpenRGB SDK client streams per-key colour frames at 60 a second (10 s);
//   - a bus client asks for profile switches while another program keeps the keyboard's lock (8 s);
//   - the window's Apply downloads a full configuration (every key of the active profile changed, and macros
//     that fill the macro area), five times in a row.
// Goal: no gap longer than 20 ms in each. The same program left idle gives the machine's own gaps for comparison.
// BENCH_STALL_SCALE (a fraction up to 1) shortens the stream, the lock's hold and the number of Applies.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/support/full_configuration.h"
#include "bench/window/bus_select_client.h"
#include "bench/window/lock_holder.h"
#include "bench/window/openrgb_stream_client.h"
#include "bench/window/running_program.h"
#include "bench/window/stall_probe.h"
#include "bench/window/window_loop.h"

namespace {

using namespace std::chrono_literals;
using tessel::bench::RunningProgram;
using tessel::bench::ServeWindowFor;
using tessel::bench::ServeWindowUntil;
using tessel::bench::StallProbe;

// The longest the window may go without answering: a little over a frame of a 60 Hz display, short of what a
// user notices as a hitch.
constexpr auto kStallGoal = 20ms;
constexpr auto kReplyTime = 1ms;  // the keyboard's answer time per report, in every scenario
constexpr auto kIdleLength = 3s;
constexpr auto kStreamLength = 10s;
constexpr int kFramesPerSecond = 60;
constexpr auto kLockHold = 8s;
constexpr int kApplies = 5;
// After the clients have finished, the window is watched this long more: what they asked last is carried out
// and shown meanwhile.
constexpr auto kAfterwards = 1s;
// Beyond its planned length, how long a scenario may take before it counts as stuck.
constexpr auto kOverrun = 30s;
constexpr const char* kScaleVariable = "BENCH_STALL_SCALE";

// The fraction of the stated lengths to run (BENCH_STALL_SCALE), 1 unless a number in (0, 1] is given.
double Scale() {
    const char* text = std::getenv(kScaleVariable);
    if (text == nullptr) return 1;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    return (end != text && scale > 0 && scale <= 1) ? scale : 1;
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds length) {
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(length.count()) * Scale()));
}

// The program started and its keyboard answering in 1 ms; false (the benchmark skipped with the reason) when it
// could not start.
bool StartProgram(benchmark::State& state, RunningProgram& program) {
    if (const std::string failure = program.Start(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return false;
    }
    program.SetReplyLatency(kReplyTime);
    return true;
}

// The longest gap as NAME, the goal beside it as NAME_goal (none for the idle comparison), and where it was.
void ReportStall(benchmark::State& state, const std::string& name, const StallProbe& probe, bool withGoal = true) {
    state.counters[name] = probe.LongestGapMs();
    if (withGoal) state.counters[name + "_goal"] = std::chrono::duration<double, std::milli>(kStallGoal).count();
    state.counters["gaps_over_goal"] = static_cast<double>(probe.StallsOver());
    state.counters["longest_ended_at_s"] = probe.LongestGapEndS();
}

void BM_WindowIdle(benchmark::State& state) {
    RunningProgram program;
    if (!StartProgram(state, program)) return;
    StallProbe probe(kStallGoal);
    for (auto _ : state) {
        probe.Start();
        ServeWindowFor(Scaled(kIdleLength));
        probe.Stop();
    }
    ReportStall(state, "stall_idle_ms", probe, false);
}

void BM_WindowWhileOpenRgbStreams(benchmark::State& state) {
    RunningProgram program;
    if (!StartProgram(state, program)) return;
    StallProbe probe(kStallGoal);
    const std::chrono::milliseconds length = Scaled(kStreamLength);
    for (auto _ : state) {
        probe.Start();
        tessel::bench::OpenRgbStreamClient client({program.Server().Port(), kFramesPerSecond, length});
        const bool finished = ServeWindowUntil([&] { return client.Finished(); }, length + kOverrun);
        ServeWindowFor(kAfterwards);
        probe.Stop();
        if (!finished || !client.Error().empty()) {
            state.SkipWithError(finished ? client.Error().c_str() : "the stream did not end");
            return;
        }
        state.counters["frames"] = client.FramesSent();
        state.counters["leds"] = client.Leds();
    }
    state.counters["keyboard_sends"] = program.Server().Sender().Sends();
    ReportStall(state, "stall_openrgb_ms", probe);
}

void BM_WindowWhileBusWaitsForLock(benchmark::State& state) {
    RunningProgram program;
    if (!StartProgram(state, program)) return;
    if (!program.BusProblem().empty()) {
        state.SkipWithError(program.BusProblem().c_str());
        return;
    }
    StallProbe probe(kStallGoal);
    const std::chrono::milliseconds hold = Scaled(kLockHold);
    for (auto _ : state) {
        tessel::bench::LockHolder holder(program.LockFile(), hold);
        if (!ServeWindowUntil([&] { return holder.Held() || holder.Failed(); }, kOverrun) || !holder.Held()) {
            state.SkipWithError("the other program could not take the keyboard's lock");
            return;
        }
        probe.Start();
        tessel::bench::BusSelectClient client(program.BusAddress(), [&] { return !holder.Ended(); });
        const bool finished = ServeWindowUntil([&] { return client.Finished(); }, hold + kOverrun);
        ServeWindowFor(kAfterwards);
        probe.Stop();
        if (!finished || !client.Failure().empty() || client.Switched() == 0) {
            state.SkipWithError(!finished ? "the bus calls did not end"
                                : client.Failure().empty() ? "no switch went through once the lock was free"
                                                           : client.Failure().c_str());
            return;
        }
        if (program.KeyboardProfile() != client.LastSwitchedTo()) {
            state.SkipWithError("the keyboard is not on the profile the last switch chose");
            return;
        }
        state.counters["switched"] = client.Switched();
        state.counters["refused"] = client.Refused();
        if (!client.LastRefusal().empty()) state.SetLabel("last refusal: " + client.LastRefusal());
    }
    ReportStall(state, "stall_bus_lock_ms", probe);
}

// Every key of the active profile given a kind other than the one it had.
void ChangeEveryKeyOfTheActiveProfile(RunningProgram& program, int round) {
    tessel::ConfigSets& sets = program.Sets();
    std::lock_guard lock(sets.WorkingConfigLock);
    tessel::ConfigurationSet& working = sets.WorkingConfig;
    tessel::bench::AssignEveryKeyRecord(working.image->Block(program.App().activeProfile.load()), working.MacroCount(),
                                        round);
}

void BM_WindowWhileApplyDownloads(benchmark::State& state) {
    RunningProgram program;
    if (!StartProgram(state, program)) return;
    {
        std::lock_guard lock(program.Sets().WorkingConfigLock);
        tessel::bench::FillMacroArea(program.Sets().WorkingConfig, program.App().macroCapacity.load());
    }
    int finished = 0;
    bool allSucceeded = true;
    QObject::connect(&program.Window().Apply(), &tessel::ApplyController::Finished, [&](bool succeeded) {
        ++finished;
        allSucceeded = allSucceeded && succeeded;
    });
    StallProbe probe(kStallGoal);
    const int applies = std::max(1, static_cast<int>(kApplies * Scale()));
    for (auto _ : state) {
        probe.Start();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < applies; ++n) {
            ChangeEveryKeyOfTheActiveProfile(program, n + 1);
            program.Window().SetChangesPending(true);
            program.Window().ApplyChanges();
            if (!ServeWindowUntil([&] { return finished > n; }, kOverrun)) break;
        }
        const auto applying = std::chrono::steady_clock::now() - start;
        ServeWindowFor(kAfterwards);
        probe.Stop();
        if (finished < applies || !allSucceeded || program.Window().ChangesPending()) {
            state.SkipWithError("an Apply did not finish, or did not send the changes");
            return;
        }
        state.counters["applies"] = applies;
        state.counters["apply_ms"] = std::chrono::duration<double, std::milli>(applying).count() / applies;
    }
    ReportStall(state, "stall_apply_ms", probe);
}

// One run of each: every scenario is long, and its figure is its longest gap, not an average.
BENCHMARK(BM_WindowIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowWhileOpenRgbStreams)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowWhileBusWaitsForLock)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowWhileApplyDownloads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The application lives in main, so that it goes before Qt's own statics at the end (a static application would
// outlive them).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
