// What Tessel costs while it waits in the notification area and nothing happens: context switches (each one
// a thread waking up), time on a processor and resident memory over a quiet stretch.
//
// - BM_TrayIdle_RealLibraryNoKeyboard / BM_TrayIdle_SimulatedKeyboard: the program as autostart runs it
//   (tessel /Start), on the hidapi request library with no keyboard attached, and on the simulated keyboard for
//   comparison. The program runs on the Qt platform BENCH_QPA_PLATFORM (default offscreen; "xcb" with DISPLAY
//   set runs it under an X server such as Xvfb).
// - BM_TrayIdle_BesideMinimalDialog: the program in the tray with no keyboard (as the first) beside the smallest
//   Qt Widgets program that shows one dialog, on the same platform: each one's resident memory once settled, split
//   into private and shared pages, anonymous and file-mapped pages, and the C heap. Goal: the program at most
//   5 MB above the minimal one.
// - BM_TrayIdle_KeyboardBesideMinimalDialog: the same, with the simulated keyboard attached (tessel --simulate
//   /Start): the keyboard's arrival is read while the program waits in the tray, its window never shown. Same goal.
// - BM_ReadThreads_SilentKeyboard / BM_ReadThreads_NoKeyboard: the hid request library in this process, over the
//   tests' hidapi double, with the program's two reads registered: only the library's own threads are counted.
//
// Each measures BENCH_IDLE_SECONDS seconds (default 30) after a settling pause. Goals: at most one wake-up a
// second and under 1 ms of processor time a minute for the hid library (in the program and alone), at most 30 MB
// resident for the program; the simulated keyboard's run is for comparison and states none. BENCH_TESSEL_DIR
// names the folder of another build's program (and its request libraries) to measure instead of this build's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "abi/check_value.h"
#include "device/device_constants.h"
#include "memory_split.h"
#include "portmux/hid/hid_requests.h"
#include "task_costs.h"
#include "tests/portmux/hid/hidapi_double.h"

namespace {

namespace fs = std::filesystem;
namespace dbl = tessel::test::hidapi_double;
using namespace std::chrono_literals;
using tessel::bench::CostBetween;
using tessel::bench::ProcessCosts;
using tessel::bench::ReadCosts;

// Time for start-up work (first presence check, tray icon, first paint) to finish before counting.
constexpr auto kProgramSettle = 3s;
// Time for the library's threads to open their interfaces and go to sleep before counting.
constexpr auto kLibrarySettle = 1s;
// How long the program may take to report that it is ready in the tray.
constexpr int kReadyTimeoutMs = 30000;
// Measured stretch when BENCH_IDLE_SECONDS does not say.
constexpr int kDefaultIdleSeconds = 30;

std::chrono::seconds IdleStretch() {
    const char* text = std::getenv("BENCH_IDLE_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : kDefaultIdleSeconds);
}

// Which goals a benchmark states (as NAME and NAME_goal counter pairs, which make bench lists).
struct Goals {
    bool wakeupsAndCpu = false;
    bool residentMemory = false;
};

// Goals of the program and library at rest: wake-ups a second, processor milliseconds a minute, resident MB.
constexpr double kWakeupsPerSecondGoal = 1.0;
constexpr double kCpuMsPerMinuteGoal = 1.0;
constexpr double kResidentMbGoal = 30.0;
// The program idle in the tray, at most this much resident memory above the minimal Qt dialog beside it.
constexpr double kExtraMbGoal = 5.0;

void ReportIdleCosts(benchmark::State& state, const ProcessCosts& before, const ProcessCosts& after,
                     std::chrono::seconds stretch, Goals goals, const std::set<pid_t>& leaveOut = {}) {
    const auto cost = CostBetween(before, after, leaveOut);
    const double seconds = static_cast<double>(stretch.count());
    const double cpuMs = static_cast<double>(cost.cpuNs) / 1e6;
    state.counters["seconds"] = seconds;
    state.counters["threads"] = static_cast<double>(after.threads.size() - leaveOut.size());
    state.counters["wakeups"] = static_cast<double>(cost.switches);
    state.counters["wakeups_per_s"] = static_cast<double>(cost.switches) / seconds;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["cpu_ms_per_min"] = cpuMs * 60.0 / seconds;
    state.counters["cpu_percent"] = cpuMs / (seconds * 10.0);
    state.counters["rss_MB"] = after.residentMb;
    if (goals.wakeupsAndCpu) {
        state.counters["wakeups_per_s_goal"] = kWakeupsPerSecondGoal;
        state.counters["cpu_ms_per_min_goal"] = kCpuMsPerMinuteGoal;
    }
    if (goals.residentMemory) state.counters["rss_MB_goal"] = kResidentMbGoal;
    state.SetIterationTime(seconds);
}

// A per-run folder for everything the program writes, so a run leaves the user's own files alone.
class Sandbox {
public:
    Sandbox() {
        root_ = fs::temp_directory_path() / ("tessel-idle-bench-" + std::to_string(getpid()));
        fs::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
    }
    ~Sandbox() { fs::remove_all(root_); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::map<std::string, std::string> Environment() const {
        const char* platform = std::getenv("BENCH_QPA_PLATFORM");
        return {{"QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen"},
                {"XDG_RUNTIME_DIR", (root_ / "run").string()},
                {"XDG_DATA_HOME", (root_ / "data").string()},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"XDG_STATE_HOME", (root_ / "state").string()},
                {"TESSEL_SIM_STATE", (root_ / "sim-state").string()},
                {"TESSEL_NO_ERROR_DIALOG", "1"}};
    }

private:
    fs::path root_;
};

// The program, started and waited for until it is ready in the tray; ended with SIGTERM when this goes.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            setenv("TESSEL_READY_FD", std::to_string(fds[1]).c_str(), 1);
            fcntl(fds[1], F_SETFD, 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        ready_ = pid_ > 0 && poll(&p, 1, kReadyTimeoutMs) > 0 && read(fds[0], &byte, 1) == 1;
        close(fds[0]);
    }
    ~RunningProgram() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Ready() const { return ready_; }
    pid_t Pid() const { return pid_; }
    // False once the program has ended (it stays a zombie until reaped, and its /proc entry with it).
    bool Running() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == 0) return pid_ > 0;
        pid_ = -1;
        return false;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

void MeasureTrayIdle(benchmark::State& state, const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, Goals goals) {
    const auto stretch = IdleStretch();
    for (auto _ : state) {
        RunningProgram program(argv, env);
        if (!program.Ready()) {
            state.SkipWithError("the program did not become ready");
            return;
        }
        std::this_thread::sleep_for(kProgramSettle);
        const auto before = ReadCosts(program.Pid());
        std::this_thread::sleep_for(stretch);
        const auto after = ReadCosts(program.Pid());
        if (!before || !after || !program.Running()) {
            state.SkipWithError("the program ended while it was measured");
            return;
        }
        ReportIdleCosts(state, *before, *after, stretch, goals);
    }
}

// The folder of the program and its request libraries: BENCH_TESSEL_DIR when set, else this build's.
std::string ProgramFolder() {
    const char* folder = std::getenv("BENCH_TESSEL_DIR");
    return folder != nullptr && folder[0] != '\0' ? folder : TESSEL_OUTPUT_DIR;
}

const std::string kProgram = ProgramFolder() + "/tessel";
const std::string kRealLibrary = ProgramFolder() + "/libportmux.so";

void BM_TrayIdle_RealLibraryNoKeyboard(benchmark::State& state) {
    Sandbox sandbox;
    auto env = sandbox.Environment();
    env["TESSEL_PORTMUX"] = kRealLibrary;
    MeasureTrayIdle(state, {kProgram, "/Start"}, env, {.wakeupsAndCpu = true, .residentMemory = true});
}

void BM_TrayIdle_SimulatedKeyboard(benchmark::State& state) {
    Sandbox sandbox;
    // For comparison only: no goals.
    MeasureTrayIdle(state, {kProgram, "--simulate", "/Start"}, sandbox.Environment(), {});
}

// Side-by-side memory: the program and the minimal dialog, each started and left to settle, then read. The
// counters are medians over the iterations.
void MeasureBesideMinimalDialog(benchmark::State& state, const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& env) {
    std::vector<tessel::bench::MemorySplit> program, minimal;
    for (auto _ : state) {
        RunningProgram tessel(argv, env);
        RunningProgram dialog({MINIMAL_DIALOG_PATH}, env);
        if (!tessel.Ready() || !dialog.Ready()) {
            state.SkipWithError("a program did not become ready");
            return;
        }
        std::this_thread::sleep_for(kProgramSettle);
        const auto tesselSplit = tessel::bench::ReadMemorySplit(tessel.Pid());
        const auto dialogSplit = tessel::bench::ReadMemorySplit(dialog.Pid());
        if (!tesselSplit || !dialogSplit) {
            state.SkipWithError("a program's memory could not be read");
            return;
        }
        program.push_back(*tesselSplit);
        minimal.push_back(*dialogSplit);
        state.SetIterationTime(std::chrono::duration<double>(kProgramSettle).count());
    }
    const auto median = [](std::vector<tessel::bench::MemorySplit> runs, double tessel::bench::MemorySplit::*field) {
        std::sort(runs.begin(), runs.end(), [field](const auto& a, const auto& b) { return a.*field < b.*field; });
        return runs[runs.size() / 2].*field;
    };
    using Split = tessel::bench::MemorySplit;
    const struct {
        const char* name;
        double Split::*field;
    } fields[] = {{"rss_MB", &Split::residentMb},  {"private_MB", &Split::privateMb}, {"shared_MB", &Split::sharedMb},
                  {"anon_MB", &Split::anonymousMb}, {"file_MB", &Split::fileMb},      {"heap_MB", &Split::heapMb}};
    for (const auto& f : fields) {
        state.counters[std::string("tessel_") + f.name] = median(program, f.field);
        state.counters[std::string("minimal_") + f.name] = median(minimal, f.field);
    }
    state.counters["extra_MB"] = median(program, &Split::residentMb) - median(minimal, &Split::residentMb);
    state.counters["extra_MB_goal"] = kExtraMbGoal;
}

void BM_TrayIdle_BesideMinimalDialog(benchmark::State& state) {
    Sandbox sandbox;
    auto env = sandbox.Environment();
    env["TESSEL_PORTMUX"] = kRealLibrary;
    MeasureBesideMinimalDialog(state, {kProgram, "/Start"}, env);
}

// The simulated keyboard is plugged in from the start and answers each report after 1 ms.
void BM_TrayIdle_KeyboardBesideMinimalDialog(benchmark::State& state) {
    Sandbox sandbox;
    MeasureBesideMinimalDialog(state, {kProgram, "--simulate", "/Start"}, sandbox.Environment());
}

int IgnoreNotification(const PortmuxNotification*) { return 1; }

// The program's two reads, as it registers them, on the library in this process.
bool StartProgramReads() {
    const auto callback = reinterpret_cast<const void*>(&IgnoreNotification);
    for (const auto& [selector, tag] : {std::pair{tessel::ConsumerSelector(), tessel::kTagConsumer},
                                        std::pair{tessel::CommandSelector(), tessel::kTagCommand}}) {
        const uint32_t check = tessel::ComputeCheckValue(selector, tessel::CallbackWord(callback), tag, {});
        uint32_t id = 0;
        if (tessel::hid::RequestAsyncRead(selector.data(), &IgnoreNotification, tag, check, &id) != 1) return false;
    }
    return true;
}

void MeasureReadThreads(benchmark::State& state, bool keyboardPresent) {
    const auto stretch = IdleStretch();
    for (auto _ : state) {
        dbl::Reset();
        dbl::SetPlugged(0, keyboardPresent);
        const auto bench = ReadCosts(getpid());
        std::set<pid_t> leaveOut;
        for (const auto& [tid, cost] : bench->threads) leaveOut.insert(tid);
        if (tessel::hid::Init(0) != 1 || !StartProgramReads()) {
            state.SkipWithError("the library refused the reads");
            return;
        }
        std::this_thread::sleep_for(kLibrarySettle);
        const auto before = ReadCosts(getpid());
        std::this_thread::sleep_for(stretch);
        const auto after = ReadCosts(getpid());
        // The resident set is this whole process's, so it has no goal here.
        ReportIdleCosts(state, *before, *after, stretch, {.wakeupsAndCpu = true}, leaveOut);
        tessel::hid::End();
    }
}

void BM_ReadThreads_SilentKeyboard(benchmark::State& state) { MeasureReadThreads(state, true); }
void BM_ReadThreads_NoKeyboard(benchmark::State& state) { MeasureReadThreads(state, false); }

BENCHMARK(BM_TrayIdle_RealLibraryNoKeyboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TrayIdle_SimulatedKeyboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TrayIdle_BesideMinimalDialog)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_TrayIdle_KeyboardBesideMinimalDialog)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadThreads_SilentKeyboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReadThreads_NoKeyboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
