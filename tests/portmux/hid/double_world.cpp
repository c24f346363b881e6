/*
 * Keeps one process-wide world of two simulated keyboards with four interfaces each, plus two
 * foreign devices, which tests steer and the doubles share. Plugging or unplugging changes the
 * keyboard's state, then queues udev events for its interfaces; reports travel through sockets to
 * the nodes the library has open. Test controls take the world's mutex themselves, while the
 * helpers expect it held, and since it is not recursive a helper must not call a control. Reset
 * comes first: until then there are no interfaces and neither keyboard is plugged in.
 */
#include "tests/portmux/hid/double_world.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "device/device_constants.h"

namespace tessel::test::hidapi_double {

namespace {

// Where the simulated keyboards sit in sysfs: a USB port each, one HID device per interface.
std::string DevicePathOf(int keyboard, int interfaceNumber, uint16_t vendor, uint16_t product) {
    // The numbers stay distinct while interface numbers run from 0 to 3. Keyboard 1, interface 2
    // sits on port 1-2 with instance 16 + 2 + 1 = 19, printed as 0013, and node hidraw6.
    char path[160];
    std::snprintf(path, sizeof path,
                  "/devices/pci0000:00/0000:00:14.0/usb1/1-%d/1-%d:1.%d/0003:%04X:%04X.%04X/hidraw/hidraw%d",
                  keyboard + 1, keyboard + 1, interfaceNumber, vendor, product, 16 * keyboard + interfaceNumber + 1,
                  4 * keyboard + interfaceNumber);
    return path;
}

std::vector<InterfaceModel> KeyboardInterfaces(int index) {
    const std::string base = "/dev/hidraw-sim" + std::to_string(index) + "-";
    struct Shape {
        const char* name;
        uint16_t usagePage;
        uint16_t usage;
        Role role;
    };
    const Shape shapes[] = {
        {"cmd", kCommandUsagePage, kCommandUsage, Role::Command},
        {"cons", kConsumerUsagePage, kConsumerUsage, Role::Consumer},
        {"status", kStatusUsagePage, kStatusUsage, Role::Status},
        {"kbd", 0x0001, 0x0006, Role::BootKeyboard},
    };
    // The order of the shapes fixes the interface numbers, cmd 0 to kbd 3, and with them each
    // device path.
    std::vector<InterfaceModel> interfaces;
    int number = 0;
    for (const Shape& s : shapes) {
        interfaces.push_back({base + s.name, DevicePathOf(index, number++, kVendorId, kProductId), kVendorId,
                              kProductId, s.usagePage, s.usage, s.role, index});
    }
    return interfaces;
}

// Shows the command usages, so only vendor and product tell it from a keyboard. Slot 2 keeps its
// device path clear of keyboards 0 and 1, and keyboard -1 makes it count as present whatever is
// plugged in.
InterfaceModel ForeignInterface(const char* path, uint16_t vendor, uint16_t product, int number) {
    return {path,
            DevicePathOf(2, number, vendor, product),
            vendor,
            product,
            kCommandUsagePage,
            kCommandUsage,
            Role::Foreign,
            -1};
}

// Caller holds the world's lock.
void QueueDeviceEvent(World& world, const std::string& devicePath) {
    for (udev_monitor* monitor : world.monitors) {
        if (!monitor->receiving || !monitor->followsHidraw) continue;
        // One byte goes with each queued path, so the descriptor stays readable as long as events
        // wait.
        monitor->events.push_back(devicePath);
        const char byte = 1;
        if (write(monitor->writeEnd, &byte, 1) != 1) ++world.breaches;  // the library stopped taking events
    }
}

// Caller holds the world's lock: the nodes of a keyboard that went away read end-of-file once drained.
void HangUpNodes(World& world, int keyboard) {
    for (const InputNodeModel& node : world.nodes) {
        // shutdown wakes a waiting reader but leaves the node in the list, so it still counts as
        // open until it is removed from there.
        if (node.keyboard == keyboard) shutdown(node.keyboardEnd, SHUT_RDWR);
    }
}

}  // namespace

World& TheWorld() {
    static auto* world = new World;
    return *world;
}

bool Present(const World& world, const InterfaceModel& itf) {
    // The sign test comes first because -1 must not index the keyboards.
    return itf.keyboard < 0 || world.keyboards[itf.keyboard].plugged;
}

bool Alive(const World& world, int keyboard, int generation) {
    if (keyboard < 0) return true;
    const KeyboardModel& kb = world.keyboards[keyboard];
    // A handle opened in generation 1 stays dead after a re-plug, since the keyboard is then in
    // generation 2.
    return kb.plugged && kb.generation == generation;
}

void Broadcast(World& world, int keyboard, Role role, const std::vector<uint8_t>& report) {
    for (const InputNodeModel& node : world.nodes) {
        if (node.keyboard != keyboard || node.role != role || !Alive(world, node.keyboard, node.generation)) continue;
        // A full node drops the report, as hidraw does when nobody reads.
        send(node.keyboardEnd, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

// Leaves open handles, nodes and monitors as they are and sends no device events.
void Reset() {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    for (int i = 0; i < 2; ++i) {
        world.keyboards[i].model = std::make_unique<sim::SimKeyboard>();
        world.keyboards[i].plugged = i == 0;
        // Counted up rather than set to a fixed value, so that a handle from before the reset
        // cannot pass for a live one.
        ++world.keyboards[i].generation;
    }
    world.interfaces = KeyboardInterfaces(0);
    // The second keyboard's interfaces are listed although it starts unplugged; Present filters
    // them out.
    const auto second = KeyboardInterfaces(1);
    world.interfaces.insert(world.interfaces.end(), second.begin(), second.end());
    world.interfaces.push_back(ForeignInterface("/dev/hidraw-other-vendor", 0x046D, kProductId, 0));
    world.interfaces.push_back(ForeignInterface("/dev/hidraw-other-product", kVendorId, 0x6700, 1));
    world.deviceEventsAvailable = true;
    world.refuseNodes = false;
    world.written.clear();
    world.breaches = 0;
}

// The reference holds until the next Reset, which replaces the model.
sim::SimKeyboard& Keyboard(int index) {
    std::lock_guard lock(TheWorld().mutex);
    return *TheWorld().keyboards[index].model;
}

void SetPlugged(int index, bool plugged) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    KeyboardModel& kb = world.keyboards[index];
    // Setting the state it already has starts no new generation and sends no events.
    if (kb.plugged == plugged) return;
    kb.plugged = plugged;
    if (plugged) {
        ++kb.generation;
    } else {
        HangUpNodes(world, index);
    }
    // Runs after the state has changed, so whoever takes the lock on waking finds the new state.
    // Each of the keyboard's four interfaces gives one event, on arrival and removal alike.
    for (const InterfaceModel& itf : world.interfaces) {
        if (itf.keyboard == index) QueueDeviceEvent(world, itf.devicePath);
    }
}

void SendConsumerReport(const std::vector<uint8_t>& report) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    Broadcast(world, 0, Role::Consumer, report);
}

void SendConsumerCode(uint16_t usage) {
    // The usage goes low byte first: 0x02FF is sent as FF 02 after the report id.
    SendConsumerReport({kConsumerReportId, static_cast<uint8_t>(usage & 0xFF), static_cast<uint8_t>(usage >> 8)});
}

std::vector<std::vector<uint8_t>> Written(Role role) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    std::vector<std::vector<uint8_t>> reports;
    for (const auto& [r, bytes] : world.written) {
        if (r == role) reports.push_back(bytes);
    }
    return reports;
}

void SetDeviceEventsAvailable(bool available) {
    std::lock_guard lock(TheWorld().mutex);
    TheWorld().deviceEventsAvailable = available;
}

void SendDeviceEvent(const std::string& devicePath) {
    std::lock_guard lock(TheWorld().mutex);
    QueueDeviceEvent(TheWorld(), devicePath);
}

// Reaches each monitor, whatever it follows, and queues no path: the byte only makes the
// descriptor readable so that the flag gets noticed.
void LoseDeviceEvents() {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    for (udev_monitor* monitor : world.monitors) {
        monitor->lost = true;
        const char byte = 1;
        if (write(monitor->writeEnd, &byte, 1) != 1) ++world.breaches;
    }
}

void RefuseInputNodes(bool refuse) {
    std::lock_guard lock(TheWorld().mutex);
    TheWorld().refuseNodes = refuse;
}

// Counts nodes of keyboard 0 only, dead ones included while they are still listed.
int OpenInputNodes(Role role) {
    std::lock_guard lock(TheWorld().mutex);
    int count = 0;
    for (const InputNodeModel& node : TheWorld().nodes) count += node.keyboard == 0 && node.role == role ? 1 : 0;
    return count;
}

int OpenHandles() {
    std::lock_guard lock(TheWorld().mutex);
    return static_cast<int>(TheWorld().open.size() + TheWorld().nodes.size());
}

int Breaches() { return TheWorld().breaches.load(); }

}  // namespace tessel::test::hidapi_double
