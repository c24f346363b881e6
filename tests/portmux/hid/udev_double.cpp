// The libudev monitor functions the library calls. A monitor is a pipe that holds a byte per waiting event.
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/portmux/hid/double_world.h"

using namespace tessel::test::hidapi_double;

// Carries no state, since monitors and their events live in the world. There is no reference count
// either, so the first udev_unref deletes it.
struct udev {};

struct udev_device {
    std::string devicePath;
};

namespace {

// Caller holds the world's lock: takes the byte of one event (or of a loss) off the monitor's pipe.
void TakeByte(udev_monitor* monitor) {
    char byte = 0;
    // The pipe is non-blocking, so if bytes and queued events ever get out of step, this read
    // fails and counts as a breach instead of hanging.
    if (read(monitor->readEnd, &byte, 1) != 1) ++TheWorld().breaches;
}

}  // namespace

extern "C" {

struct udev* udev_new(void) {
    return new udev;
}

struct udev* udev_unref(struct udev* context) {
    delete context;
    return nullptr;
}

struct udev_monitor* udev_monitor_new_from_netlink(struct udev* context, const char* name) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    if (context == nullptr || !world.deviceEventsAvailable) return nullptr;
    if (std::strcmp(name, "udev") != 0 && std::strcmp(name, "kernel") != 0) {
        ++world.breaches;  // libudev knows no other source
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto* monitor = new udev_monitor;
    monitor->readEnd = fds[0];
    monitor->writeEnd = fds[1];
    world.monitors.push_back(monitor);
    return monitor;
}

int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor* monitor, const char* subsystem,
                                                    const char* devtype) {
    std::lock_guard lock(TheWorld().mutex);
    // Only a filter on hidraw without a device type counts as following it, and a later call
    // replaces the earlier result.
    monitor->followsHidraw = std::strcmp(subsystem, "hidraw") == 0 && devtype == nullptr;
    return 0;
}

int udev_monitor_enable_receiving(struct udev_monitor* monitor) {
    std::lock_guard lock(TheWorld().mutex);
    monitor->receiving = true;
    return 0;
}

// The read end polls as readable for as long as at least one byte, and so one event or loss, is
// waiting.
int udev_monitor_get_fd(struct udev_monitor* monitor) { return monitor->readEnd; }

struct udev_device* udev_monitor_receive_device(struct udev_monitor* monitor) {
    std::lock_guard lock(TheWorld().mutex);
    // A loss is reported ahead of queued events and leaves them in place, so the next call goes on
    // with the queue.
    if (monitor->lost) {
        monitor->lost = false;
        TakeByte(monitor);
        errno = ENOBUFS;
        return nullptr;
    }
    if (monitor->events.empty()) {
        errno = EAGAIN;
        return nullptr;
    }
    // One byte goes with each event taken: with two events queued, the descriptor is still
    // readable after the first receive and no longer after the second.
    TakeByte(monitor);
    // The device owns its copy of the path, so it outlives the queue entry popped next. The caller
    // frees it with udev_device_unref.
    auto* device = new udev_device{monitor->events.front()};
    monitor->events.pop_front();
    return device;
}

struct udev_monitor* udev_monitor_unref(struct udev_monitor* monitor) {
    if (monitor == nullptr) return nullptr;
    std::lock_guard lock(TheWorld().mutex);
    // Taken off the list before its descriptors are closed, all under the mutex, so no holder of
    // the mutex finds a dead monitor there.
    std::erase(TheWorld().monitors, monitor);
    close(monitor->readEnd);
    close(monitor->writeEnd);
    delete monitor;
    return nullptr;
}

// The pointer is into the device's own string and ends with udev_device_unref.
const char* udev_device_get_devpath(struct udev_device* device) { return device->devicePath.c_str(); }

struct udev_device* udev_device_unref(struct udev_device* device) {
    delete device;
    return nullptr;
}

}  // extern "C"
