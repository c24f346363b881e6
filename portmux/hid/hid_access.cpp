/*
 * Runs its hidapi calls one at a time under a process-wide lock and writes traces to standard
 * error. The lock is not recursive, so functions already holding it report through TraceLocked,
 * while TraceDeviceError takes it for outside callers. Trace and TraceSystemError use no hidapi
 * state and go without it.
 */
#include "portmux/hid/hid_access.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessel::hid {

namespace {

std::atomic<int> traceLevel{0};

// Never destroyed: library threads may still hold it while the process exits.
std::mutex& HidapiLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Caller holds the hidapi lock (hid_error reads the shared error string).
void TraceLocked(const char* what, hid_device* handle, const char* detail) {
    if (traceLevel.load() <= 0) return;
    const wchar_t* why = hid_error(handle);
    std::fprintf(stderr, "portmux: %s%s%s: %ls\n", what, detail ? " " : "", detail ? detail : "",
                 why ? why : L"unknown error");
}

}  // namespace

bool StartHidapi() {
    std::lock_guard lock(HidapiLock());
    if (hid_init() == 0) return true;
    TraceLocked("hid_init failed", nullptr, nullptr);
    return false;
}

std::vector<std::string> MatchingPaths(const InterfaceFilter& filter) {
    std::vector<std::string> paths;
    std::lock_guard lock(HidapiLock());
    hid_device_info* list = hid_enumerate(filter.vendor, filter.product);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        if (info->path == nullptr) continue;
        // hid_enumerate takes a vendor or product of 0 as a wildcard, but Matches compares all
        // four fields exactly, so a 0 in the filter accepts only a 0.
        if (!Matches(filter, info->vendor_id, info->product_id, info->usage_page, info->usage)) continue;
        bool seen = false;
        // Several entries may share one path; the linear search drops repeats and keeps the
        // enumeration order.
        for (const auto& path : paths) seen = seen || path == info->path;
        // Copied into a string, since hid_free_enumeration below frees the text along with the
        // list.
        if (!seen) paths.emplace_back(info->path);
    }
    hid_free_enumeration(list);
    return paths;
}

hid_device* OpenInterface(const std::string& path) {
    std::lock_guard lock(HidapiLock());
    hid_device* handle = hid_open_path(path.c_str());
    // A failed open leaves no handle, and hid_error takes null to mean the last error outside any
    // device.
    if (handle == nullptr) TraceLocked("cannot open", nullptr, path.c_str());
    return handle;
}

void CloseInterface(hid_device* handle) {
    // The null result of a failed open may be passed in.
    if (handle == nullptr) return;
    std::lock_guard lock(HidapiLock());
    hid_close(handle);
}

int WriteOutputReport(hid_device* handle, const uint8_t* data, std::size_t length) {
    // Held over both the write and its trace, so no other call made here can replace the error
    // text in between.
    std::lock_guard lock(HidapiLock());
    const int written = hid_write(handle, data, length);
    if (written < 0) TraceLocked("write failed", handle, nullptr);
    return written;
}

int WriteFeatureReport(hid_device* handle, const uint8_t* data, std::size_t length) {
    std::lock_guard lock(HidapiLock());
    const int written = hid_send_feature_report(handle, data, length);
    if (written < 0) TraceLocked("feature report failed", handle, nullptr);
    return written;
}

// The exchange is one atomic step, so concurrent callers each get the level they replaced.
int SetTraceLevel(int level) { return traceLevel.exchange(level); }

void TraceLevelFromEnvironment() {
    // Unset or empty keeps the current level; text that is not a number becomes 0 through atoi,
    // which turns tracing off.
    if (const char* value = std::getenv("TESSEL_PORTMUX_DEBUG"); value != nullptr && value[0] != '\0') {
        traceLevel.store(std::atoi(value));
    }
}

void TraceDeviceError(const char* what, hid_device* handle) {
    std::lock_guard lock(HidapiLock());
    TraceLocked(what, handle, nullptr);
}

void Trace(const char* what, const char* detail) {
    if (traceLevel.load() <= 0) return;
    std::fprintf(stderr, "portmux: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
}

void TraceSystemError(const char* what, const std::string& subject, int error) {
    if (traceLevel.load() <= 0) return;
    std::fprintf(stderr, "portmux: %s %s: %s\n", what, subject.c_str(), std::strerror(error));
}

}  // namespace tessel::hid
