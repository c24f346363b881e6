// Output and feature reports to the keyboards' interfaces. Handles stay open between writes, one per
// interface, and are used only under the channel's lock, never by a read thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <hidapi.h>

#include "portmux/hid/interface_filter.h"

namespace tessel::hid {

class WriteChannel {
public:
    // Writes the report to the first interface that matches: 1 once hidapi took it, 0 when no such interface
    // is present or it vanished. A handle that fails is dropped and the write tried once more on a fresh one,
    // so a keyboard plugged in again under the same path is reached.
    int WriteOne(const InterfaceFilter& filter, std::span<const uint8_t> report);
    // Writes to every matching interface; the number that took it.
    int WriteEach(const InterfaceFilter& filter, std::span<const uint8_t> report);
    // A feature report to the first matching interface: 1 or 0 as WriteOne.
    int SendFeature(const InterfaceFilter& filter, std::span<const uint8_t> report);

    void CloseAll();

private:
    struct OpenedInterface {
        std::string path;
        hid_device* handle = nullptr;
    };
    enum class Kind { Output, Feature };

    int WriteWithRetry(const std::string& path, std::span<const uint8_t> report, Kind kind);
    bool WriteTo(const std::string& path, std::span<const uint8_t> report, Kind kind);
    hid_device* HandleFor(const std::string& path);
    void Drop(const std::string& path);

    std::mutex mutex_;
    std::vector<OpenedInterface> open_;
};

}  // namespace tessel::hid
