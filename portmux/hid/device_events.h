// udev's events for hidraw nodes, from a netlink monitor: what tells the presence monitor that keyboards came or
// went. Used by the presence monitor's thread alone (libudev's objects are not thread-safe).
#pragma once

#include <span>

#include "portmux/hid/device_path_identity.h"

struct udev;
struct udev_monitor;

namespace tessel::hid {

class DeviceEvents {
public:
    // Subscribes to the events of the udev daemon once it has set the node up (permissions included), or to the
    // kernel's own where no udev daemon runs. Unavailable when no netlink socket can be had.
    DeviceEvents();
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    bool Available() const { return monitor_ != nullptr; }
    // Readable when events wait; -1 while unavailable (poll skips it).
    int Descriptor() const;

    // Takes every waiting event. True when one concerns a device of a wanted identity or of none that can be
    // read from its path, or when events were lost to a full socket: the keyboards need counting again.
    bool TakeEvents(std::span<const HidIdentity> wanted);

    // Gives the monitor up (its descriptor went bad); the caller then counts on a timer.
    void Close();

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace tessel::hid
