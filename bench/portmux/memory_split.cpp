/*
 * Takes the process-wide totals from the rollup, then scans smaps mapping by mapping for the heap
 * alone. Only the rollup decides success. If smaps cannot be opened, the split is still returned,
 * with heapMb at 0.
 */
#include "memory_split.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tessel::bench {

namespace {

constexpr double kKbPerMb = 1024.0;

// The value in kB of a "Name:   1234 kB" line, or nothing when the line is another field.
std::optional<double> FieldKb(const std::string& line, const char* name) {
    const std::string prefix = std::string(name) + ":";
    // Searching back from position 0 can match only at the line's start.
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    std::istringstream value(line.substr(prefix.size()));
    double kb = 0;
    if (!(value >> kb)) return std::nullopt;
    return kb;
}

}  // namespace

std::optional<MemorySplit> ReadMemorySplit(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    std::ifstream rollup(process + "/smaps_rollup");
    if (!rollup) return std::nullopt;
    MemorySplit split;
    std::string line;
    bool any = false;
    while (std::getline(rollup, line)) {
        if (auto kb = FieldKb(line, "Rss")) split.residentMb = *kb / kKbPerMb, any = true;
        if (auto kb = FieldKb(line, "Private_Clean")) split.privateMb += *kb / kKbPerMb;
        if (auto kb = FieldKb(line, "Private_Dirty")) split.privateMb += *kb / kKbPerMb;
        if (auto kb = FieldKb(line, "Shared_Clean")) split.sharedMb += *kb / kKbPerMb;
        if (auto kb = FieldKb(line, "Shared_Dirty")) split.sharedMb += *kb / kKbPerMb;
        if (auto kb = FieldKb(line, "Anonymous")) split.anonymousMb = *kb / kKbPerMb;
    }
    // The rollup can open and still yield no Rss line, so a successful open does not prove a
    // reading.
    if (!any) return std::nullopt;
    // Rss 20480 kB and Anonymous 8192 kB give 20 - 8 = 12 MB.
    split.fileMb = split.residentMb - split.anonymousMb;
    // The heap's resident pages: the Rss line that follows the [heap] mapping's header line.
    std::ifstream smaps(process + "/smaps");
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        if (line.find("[heap]") != std::string::npos) {
            inHeap = true;
        } else if (inHeap) {
            if (auto kb = FieldKb(line, "Rss")) {
                split.heapMb += *kb / kKbPerMb;
                // Stopping at the first Rss line keeps later mappings out of the sum.
                inHeap = false;
            }
        }
    }
    return split;
}

}  // namespace tessel::bench
