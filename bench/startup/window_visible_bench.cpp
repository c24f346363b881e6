// From the start of tessel to its window visible on an X display, with the simulated keyboard attached (its
// replies taking 1 ms, the library's default), beside the same start with the keyboard unplugged and the minimal
// Qt dialog. Started without /Start on a display without a notification area, the program opens its window at
// the keyboard's first arrival, or says at once that no keyboard is connected; the first window the program maps
// is timed until its pixels are on the screen. Each runs on a private Xvfb, under the xcb platform. Goals: the
// window visible within 150 ms of the start, and at most 1.2x the start with no keyboard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "first_window_watch.h"
#include "program_sandbox.h"
#include "started_program.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using tessel::bench::ShowingTimes;

constexpr double kVisibleMsGoal = 150;     // the window's pixels on the screen, at most this long after the start
constexpr double kVisibleRatioGoal = 1.2;  // and at most this many times the start with no keyboard
// How long a program may take to show its first window before the run counts as failed.
constexpr auto kShowTimeout = 30s;

// The folder of the tessel to start: BENCH_TESSEL_DIR when set (another build's, to compare), else this build's.
std::string ProgramFolder() {
    const char* folder = std::getenv("BENCH_TESSEL_DIR");
    return folder != nullptr && folder[0] != '\0' ? folder : TESSEL_OUTPUT_DIR;
}

struct Program {
    const char* name;  // the counters' prefix
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
    std::vector<ShowingTimes> runs;
};

ShowingTimes StartAndWatch(const std::string& display, const Program& program) {
    tessel::bench::FirstWindowWatch watch(display);
    if (!watch.Connected()) return {};
    const auto start = std::chrono::steady_clock::now();
    tessel::bench::StartedProgram started(program.argv, program.env);
    if (!started.Started()) return {};
    return watch.Wait(started.ReadyFd(), start, kShowTimeout);
}

double Median(const std::vector<ShowingTimes>& runs, double ShowingTimes::*field) {
    std::vector<double> values;
    for (const ShowingTimes& run : runs) values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ReportProgram(benchmark::State& state, const Program& program) {
    const std::string prefix = program.name;
    state.counters[prefix + "_visible_ms"] = Median(program.runs, &ShowingTimes::drawnMs);
    state.counters[prefix + "_mapped_ms"] = Median(program.runs, &ShowingTimes::mappedMs);
    state.counters[prefix + "_ready_ms"] = Median(program.runs, &ShowingTimes::readyMs);
}

// One iteration starts the three programs one after the other; the counters are medians over the iterations.
void BM_WindowVisibleWithKeyboard(benchmark::State& state) {
    tessel::bench::VirtualDisplay display;
    if (display.Name().empty()) {
        state.SkipWithError("no Xvfb could be started");
        return;
    }
    tessel::bench::ProgramSandbox sandbox;
    auto env = sandbox.Environment();
    env["DISPLAY"] = display.Name();
    env["QT_QPA_PLATFORM"] = "xcb";
    auto unplugged = env;
    unplugged["TESSEL_SIM_UNPLUGGED"] = "1";
    const std::string tessel = ProgramFolder() + "/tessel";
    std::vector<Program> programs = {{"keyboard", {tessel, "--simulate"}, env, {}},
                                     {"no_keyboard", {tessel, "--simulate"}, unplugged, {}},
                                     {"minimal", {MINIMAL_DIALOG_PATH}, env, {}}};
    for (const Program& program : programs) StartAndWatch(display.Name(), program);  // warms the file cache
    for (auto _ : state) {
        double seconds = 0;
        for (Program& program : programs) {
            const ShowingTimes times = StartAndWatch(display.Name(), program);
            if (times.drawnMs < 0) {
                state.SkipWithError((std::string(program.name) + ": no window became visible").c_str());
                return;
            }
            program.runs.push_back(times);
            seconds += times.drawnMs / 1000.0;
        }
        state.SetIterationTime(seconds);
    }
    for (const Program& program : programs) ReportProgram(state, program);
    const double withKeyboard = Median(programs[0].runs, &ShowingTimes::drawnMs);
    double slowest = 0;
    for (const ShowingTimes& run : programs[0].runs) slowest = std::max(slowest, run.drawnMs);
    state.counters["keyboard_visible_max_ms"] = slowest;
    state.counters["keyboard_visible_ms_goal"] = kVisibleMsGoal;
    state.counters["visible_ratio"] = withKeyboard / Median(programs[1].runs, &ShowingTimes::drawnMs);
    state.counters["visible_ratio_goal"] = kVisibleRatioGoal;
}
BENCHMARK(BM_WindowVisibleWithKeyboard)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
