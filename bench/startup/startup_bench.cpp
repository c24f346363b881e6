// Start-up of tessel up to the point where it is ready in the tray, and its peak memory, side by side with a
// minimal Qt Widgets program that shows one dialog. Both run on the same Qt platform (offscreen unless
// BENCH_QPA_PLATFORM names another) and report readiness through a pipe; peak memory is the child's maximum
// resident set up to that point (VmHWM, read when the ready byte comes). Goals: start-up at most 1.1 x the
// minimal program, peak memory at most the minimal program + 5 MB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr double kGoalTimeRatio = 1.1;  // tessel's time to ready, at most this many times the minimal program's
constexpr double kGoalExtraMb = 5;      // tessel's peak memory, at most this much above the minimal program's

struct Run {
    double readyMs = -1;     // from start to the ready byte; -1 when it never came
    double peakMb = 0;       // maximum resident set size up to the ready byte
    double lifetimeMb = 0;   // maximum resident set size over the whole run, to its end after the ready byte
};

// The process's peak resident set so far (VmHWM), in MB; 0 when /proc does not say.
double PeakSoFarMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream value(line.substr(6));
        double kb = 0;
        return value >> kb ? kb / 1024.0 : 0;
    }
    return 0;
}

// Starts the program, waits for its ready byte, ends it and collects its resource use.
Run StartAndMeasure(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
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
    Run run;
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 30000) > 0 && read(fds[0], &byte, 1) == 1) {
        run.readyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        run.peakMb = PeakSoFarMb(pid);
    }
    close(fds[0]);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.lifetimeMb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    if (run.peakMb <= 0) run.peakMb = run.lifetimeMb;
    return run;
}

class Sandbox {
public:
    Sandbox() {
        root_ = fs::temp_directory_path() / ("tessel-bench-" + std::to_string(getpid()));
        fs::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
    }
    ~Sandbox() { fs::remove_all(root_); }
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One iteration starts both programs, one after the other.
void BM_StartupSideBySide(benchmark::State& state) {
    Sandbox sandbox;
    const auto env = sandbox.Environment();
    // The simulated keyboard, staying in the tray (/Start) as a user's autostart does.
    const std::vector<std::string> tessel{std::string(TESSEL_OUTPUT_DIR) + "/tessel", "--simulate", "/Start"};
    const std::vector<std::string> minimal{MINIMAL_DIALOG_PATH};
    std::vector<double> tesselMs, minimalMs, tesselMb, minimalMb, tesselLifetimeMb;
    StartAndMeasure(tessel, env);  // warm the file cache for both
    StartAndMeasure(minimal, env);
    for (auto _ : state) {
        const Run t = StartAndMeasure(tessel, env);
        const Run m = StartAndMeasure(minimal, env);
        if (t.readyMs < 0 || m.readyMs < 0) {
            state.SkipWithError("a program did not become ready");
            return;
        }
        tesselMs.push_back(t.readyMs);
        minimalMs.push_back(m.readyMs);
        tesselMb.push_back(t.peakMb);
        tesselLifetimeMb.push_back(t.lifetimeMb);
        minimalMb.push_back(m.peakMb);
        state.SetIterationTime((t.readyMs + m.readyMs) / 1000.0);
    }
    const double tMs = Median(tesselMs), mMs = Median(minimalMs);
    const double tMb = *std::max_element(tesselMb.begin(), tesselMb.end());
    const double mMb = *std::max_element(minimalMb.begin(), minimalMb.end());
    state.counters["tessel_ready_ms"] = tMs;
    state.counters["minimal_ready_ms"] = mMs;
    state.counters["time_ratio"] = tMs / mMs;
    state.counters["time_ratio_goal"] = kGoalTimeRatio;
    state.counters["tessel_peak_MB"] = tMb;
    state.counters["minimal_peak_MB"] = mMb;
    state.counters["extra_MB"] = tMb - mMb;
    state.counters["extra_MB_goal"] = kGoalExtraMb;
    // After the ready byte the simulated keyboard's arrival is read and shown in the window's contents, which
    // are made then: the peak up to the program's end, for comparison (no goal).
    state.counters["tessel_lifetime_peak_MB"] =
        *std::max_element(tesselLifetimeMb.begin(), tesselLifetimeMb.end());
}
BENCHMARK(BM_StartupSideBySide)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
