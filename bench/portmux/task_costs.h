// What the threads of a process have cost so far, read from /proc: context switches (voluntary ones are the
// thread going to sleep and waking again, involuntary ones preemptions), time on a processor and the resident
// set.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace tessel::bench {

struct ThreadCost {
    uint64_t switches = 0;  // voluntary + involuntary context switches
    uint64_t cpuNs = 0;     // time on a processor
};

struct ProcessCosts {
    std::map<pid_t, ThreadCost> threads;  // by thread id
    double residentMb = 0;
};

// The process's threads as they are now; nullopt when the process is gone.
std::optional<ProcessCosts> ReadCosts(pid_t pid);

// What the threads cost between two readings, leaving out the given thread ids. A thread that started in between
// counts from zero; one that ended in between is missing from the later reading, so its cost is lost (short-lived
// threads are under-counted, and the thread count tells that one came and went).
ThreadCost CostBetween(const ProcessCosts& before, const ProcessCosts& after, const std::set<pid_t>& leaveOut = {});

}  // namespace tessel::bench
