// The state the doubles of hidapi, libudev and the input nodes share: the keyboards, their interfaces and what
// the library has open. Every field is guarded by the world's mutex.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <hidapi.h>

#include "tests/portmux/hid/hidapi_double.h"

struct hid_device_ {
    std::string path;
    tessel::test::hidapi_double::Role role = tessel::test::hidapi_double::Role::Foreign;
    int keyboard = -1;              // -1 for devices that are not simulated keyboards
    int generation = 0;             // the plug-in this handle was opened in
    std::atomic<bool> busy{false};  // a call is running on the handle
};

struct udev_monitor {
    int readEnd = -1;  // readable while events wait: one byte per event
    int writeEnd = -1;
    bool followsHidraw = false;
    bool receiving = false;
    bool lost = false;               // the next receive reports lost events
    std::deque<std::string> events;  // device paths
};

namespace tessel::test::hidapi_double {

struct InterfaceModel {
    std::string path;
    std::string devicePath;  // of its hidraw node in sysfs, as udev names it
    uint16_t vendor;
    uint16_t product;
    uint16_t usagePage;
    uint16_t usage;
    Role role;
    int keyboard;
};

struct KeyboardModel {
    std::unique_ptr<sim::SimKeyboard> model = std::make_unique<sim::SimKeyboard>();
    bool plugged = false;
    int generation = 0;
};

// A node a read opened: the library holds readerEnd, the double sends reports into keyboardEnd.
struct InputNodeModel {
    std::string path;
    Role role;
    int keyboard;
    int generation;
    int readerEnd;
    int keyboardEnd;
};

struct World {
    std::mutex mutex;
    KeyboardModel keyboards[2];
    std::vector<InterfaceModel> interfaces;
    std::vector<hid_device*> open;
    std::vector<InputNodeModel> nodes;
    std::vector<udev_monitor*> monitors;
    bool deviceEventsAvailable = true;
    bool refuseNodes = false;
    std::vector<std::pair<Role, std::vector<uint8_t>>> written;
    std::atomic<int> breaches{0};
    std::atomic<int> globalCalls{0};
};

// Never destroyed: library threads may outlive a test.
World& TheWorld();

// Caller holds the world's lock.
bool Present(const World& world, const InterfaceModel& itf);
// Caller holds the world's lock. A handle or node of a keyboard that was pulled out stays dead after a re-plug.
bool Alive(const World& world, int keyboard, int generation);
// Caller holds the world's lock: the report to every live node of the keyboard's interface of this role.
void Broadcast(World& world, int keyboard, Role role, const std::vector<uint8_t>& report);

}  // namespace tessel::test::hidapi_double
