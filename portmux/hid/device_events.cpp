/*
 * Follows hidraw device events through a libudev monitor and reduces them to one answer: whether
 * the keyboards need counting again. A non-null monitor_ is the sole mark of availability; after a
 * failed setup or Close it is null, Descriptor gives -1 and TakeEvents gives false.
 */
#include "portmux/hid/device_events.h"

#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "portmux/hid/hid_access.h"
#include "portmux/hid/hid_constants.h"

namespace tessel::hid {

namespace {

const char* EventSource() { return access(kUdevControlPath, F_OK) == 0 ? "udev" : "kernel"; }

}  // namespace

DeviceEvents::DeviceEvents() : udev_(udev_new()) {
    if (udev_ != nullptr) monitor_ = udev_monitor_new_from_netlink(udev_, EventSource());
    // The filter goes in before receiving starts, so that events of other subsystems are not
    // queued.
    if (monitor_ != nullptr &&
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, kHidrawSubsystem, nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor_) >= 0) {
        return;
    }
    Trace("no udev device events; counting keyboards on a timer", nullptr);
    Close();
}

DeviceEvents::~DeviceEvents() {
    Close();
    if (udev_ != nullptr) udev_unref(udev_);
}

int DeviceEvents::Descriptor() const { return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1; }

bool DeviceEvents::TakeEvents(std::span<const HidIdentity> wanted) {
    if (monitor_ == nullptr) return false;
    bool concerned = false;
    for (;;) {
        // A null device alone does not tell an empty queue from a failure, and a stale errno would
        // read as lost events.
        errno = 0;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (device == nullptr) {
            // EAGAIN: nothing more waits. Anything else (ENOBUFS) may have cost events.
            return concerned || (errno != 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }
        const char* path = udev_device_get_devpath(device);
        const auto identity = path != nullptr ? HidIdentityOfDevicePath(path) : std::nullopt;
        // The loop goes on once concerned is true, because events left in the socket would keep
        // the descriptor readable.
        concerned = concerned || !identity || std::find(wanted.begin(), wanted.end(), *identity) != wanted.end();
        udev_device_unref(device);
    }
}

void DeviceEvents::Close() {
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
}

}  // namespace tessel::hid
