#include "task_costs.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessel::bench {

namespace {

namespace fs = std::filesystem;

// The number after "name:" on its line of a /proc status file; 0 when the line is missing.
uint64_t StatusField(const fs::path& status, const std::string& name) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) != 0) continue;
        std::istringstream value(line.substr(name.size() + 1));
        uint64_t number = 0;
        value >> number;
        return number;
    }
    return 0;
}

// Time on a processor in nanoseconds: the first field of schedstat, or utime + stime from stat (clock ticks)
// where the kernel keeps no schedstat.
uint64_t CpuNs(const fs::path& task) {
    std::ifstream sched(task / "schedstat");
    uint64_t ns = 0;
    if (sched >> ns) return ns;
    std::ifstream statFile(task / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const auto afterName = stat.rfind(')');  // the command name may hold spaces and parentheses
    if (afterName == std::string::npos) return 0;
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    uint64_t utime = 0;
    uint64_t stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // stat fields are numbered from 1; field 3 is the state
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return (utime + stime) * (1000000000ull / static_cast<uint64_t>(sysconf(_SC_CLK_TCK)));
}

}  // namespace

std::optional<ProcessCosts> ReadCosts(pid_t pid) {
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    std::error_code error;
    ProcessCosts costs;
    for (const auto& task : fs::directory_iterator(process / "task", error)) {
        const fs::path status = task.path() / "status";
        ThreadCost cost;
        cost.switches =
            StatusField(status, "voluntary_ctxt_switches") + StatusField(status, "nonvoluntary_ctxt_switches");
        cost.cpuNs = CpuNs(task.path());
        costs.threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = cost;
    }
    if (error || costs.threads.empty()) return std::nullopt;
    costs.residentMb = static_cast<double>(StatusField(process / "status", "VmRSS")) / 1024.0;
    return costs;
}

ThreadCost CostBetween(const ProcessCosts& before, const ProcessCosts& after, const std::set<pid_t>& leaveOut) {
    ThreadCost total;
    for (const auto& [tid, now] : after.threads) {
        if (leaveOut.contains(tid)) continue;
        const auto earlier = before.threads.find(tid);
        const ThreadCost then = earlier != before.threads.end() ? earlier->second : ThreadCost{};
        total.switches += now.switches - then.switches;
        total.cpuNs += now.cpuNs - then.cpuNs;
    }
    return total;
}

}  // namespace tessel::bench
