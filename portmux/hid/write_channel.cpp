/*
 * Sends reports through a list of open handles keyed by path. The public calls look up the
 * matching paths first and then hold the mutex for the whole write, so writes from several threads
 * follow one another. The private helpers rely on that lock being held and must not take it
 * themselves.
 */
#include "portmux/hid/write_channel.h"

#include <algorithm>

#include "portmux/hid/hid_access.h"

namespace tessel::hid {

int WriteChannel::WriteOne(const InterfaceFilter& filter, std::span<const uint8_t> report) {
    const auto paths = MatchingPaths(filter);
    std::lock_guard lock(mutex_);
    if (paths.empty()) return 0;
    return WriteWithRetry(paths.front(), report, Kind::Output);
}

int WriteChannel::WriteEach(const InterfaceFilter& filter, std::span<const uint8_t> report) {
    const auto paths = MatchingPaths(filter);
    std::lock_guard lock(mutex_);
    int written = 0;
    // A failing interface adds 0 and the rest are still written: three paths with one gone give 2.
    for (const auto& path : paths) written += WriteWithRetry(path, report, Kind::Output);
    return written;
}

int WriteChannel::SendFeature(const InterfaceFilter& filter, std::span<const uint8_t> report) {
    const auto paths = MatchingPaths(filter);
    std::lock_guard lock(mutex_);
    if (paths.empty()) return 0;
    return WriteWithRetry(paths.front(), report, Kind::Feature);
}

// The channel stays usable afterwards; a later write opens its handle anew.
void WriteChannel::CloseAll() {
    std::lock_guard lock(mutex_);
    for (auto& entry : open_) CloseInterface(entry.handle);
    open_.clear();
}

int WriteChannel::WriteWithRetry(const std::string& path, std::span<const uint8_t> report, Kind kind) {
    if (WriteTo(path, report, kind)) return 1;
    // The first failure may come from a stale handle, which WriteTo has dropped by now, so this
    // call opens a new one.
    return WriteTo(path, report, kind) ? 1 : 0;
}

bool WriteChannel::WriteTo(const std::string& path, std::span<const uint8_t> report, Kind kind) {
    hid_device* handle = HandleFor(path);
    if (handle == nullptr) return false;
    const int written = kind == Kind::Output ? WriteOutputReport(handle, report.data(), report.size())
                                             : WriteFeatureReport(handle, report.data(), report.size());
    if (written >= 0) return true;
    Drop(path);
    return false;
}

hid_device* WriteChannel::HandleFor(const std::string& path) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& entry) { return entry.path == path; });
    if (it != open_.end()) return it->handle;
    hid_device* handle = hid::OpenInterface(path);
    // A failed open is not remembered, so the next attempt tries the path again.
    if (handle != nullptr) open_.push_back({path, handle});
    return handle;
}

void WriteChannel::Drop(const std::string& path) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& entry) { return entry.path == path; });
    if (it == open_.end()) return;
    // Must come before the erase, which discards the stored handle without closing it.
    CloseInterface(it->handle);
    open_.erase(it);
}

}  // namespace tessel::hid
