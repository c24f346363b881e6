// How a process's resident memory divides: what only it holds (private) against what it shares with other
// processes (mostly the pages of shared libraries mapped from files), and its anonymous pages against its
// file-backed ones, read from /proc/PID/smaps_rollup and /proc/PID/smaps.
#pragma once

#include <sys/types.h>

#include <optional>

namespace tessel::bench {

struct MemorySplit {
    double residentMb = 0;    // the resident set
    double privateMb = 0;     // pages only this process maps (clean and dirty)
    double sharedMb = 0;      // pages other processes map too
    double anonymousMb = 0;   // pages backed by no file: heaps, stacks, the libraries' written data
    double fileMb = 0;        // pages mapped from files: program, libraries, fonts, mapped pictures
    double heapMb = 0;        // the [heap] mapping (the C allocator's main arena)
};

// The process's memory now; nullopt when it is gone or /proc does not say.
std::optional<MemorySplit> ReadMemorySplit(pid_t pid);

}  // namespace tessel::bench
