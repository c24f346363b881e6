#include "tests/portmux/hid/hidapi_double.h"

#include <hidapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "device/device_constants.h"

namespace dbl = tessel::test::hidapi_double;

struct hid_device_ {
    std::string path;
    dbl::Role role = dbl::Role::Foreign;
    int keyboard = -1;   // -1 for devices that are not simulated keyboards
    int generation = 0;  // the plug-in this handle was opened in
    std::deque<std::vector<uint8_t>> input;
    std::atomic<bool> busy{false};     // a non-read call is running on the handle
    std::atomic<bool> reading{false};  // a read is running on the handle
};

namespace tessel::test::hidapi_double {

namespace {

struct InterfaceModel {
    std::string path;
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

struct World {
    std::mutex mutex;
    std::condition_variable inputArrived;
    KeyboardModel keyboards[2];
    std::vector<InterfaceModel> interfaces;
    std::vector<hid_device*> open;
    std::vector<std::pair<Role, std::vector<uint8_t>>> written;
    std::atomic<int> breaches{0};
    std::atomic<int> globalCalls{0};
};

World& TheWorld() {
    static auto* world = new World;  // library threads may outlive a test
    return *world;
}

std::vector<InterfaceModel> KeyboardInterfaces(int index) {
    const std::string base = "/dev/hidraw-sim" + std::to_string(index) + "-";
    return {
        {base + "cmd", kVendorId, kProductId, kCommandUsagePage, kCommandUsage, Role::Command, index},
        {base + "cons", kVendorId, kProductId, kConsumerUsagePage, kConsumerUsage, Role::Consumer, index},
        {base + "status", kVendorId, kProductId, kStatusUsagePage, kStatusUsage, Role::Status, index},
        {base + "kbd", kVendorId, kProductId, 0x0001, 0x0006, Role::BootKeyboard, index},
    };
}

bool Present(const World& world, const InterfaceModel& itf) {
    return itf.keyboard < 0 || world.keyboards[itf.keyboard].plugged;
}

// Caller holds the world's lock. A handle of a keyboard that was pulled out stays dead even after a re-plug.
bool Alive(const World& world, const hid_device* dev) {
    if (dev->keyboard < 0) return true;
    const KeyboardModel& kb = world.keyboards[dev->keyboard];
    return kb.plugged && kb.generation == dev->generation;
}

void Broadcast(World& world, int keyboard, Role role, const std::vector<uint8_t>& report) {
    for (hid_device* dev : world.open) {
        if (dev->keyboard == keyboard && dev->role == role && Alive(world, dev)) dev->input.push_back(report);
    }
    world.inputArrived.notify_all();
}

// Marks a call that uses hidapi's process-wide state; overlapping ones are breaches.
class GlobalCall {
public:
    GlobalCall() {
        if (TheWorld().globalCalls.fetch_add(1) > 0) ++TheWorld().breaches;
        std::this_thread::sleep_for(std::chrono::microseconds(50));  // widens the window a race would need
    }
    ~GlobalCall() { TheWorld().globalCalls.fetch_sub(1); }
};

// Marks a non-read call on one handle; a second one at the same time is a breach.
class HandleCall {
public:
    explicit HandleCall(hid_device* dev) : dev_(dev) {
        if (dev_->busy.exchange(true)) ++TheWorld().breaches;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ~HandleCall() { dev_->busy.store(false); }

private:
    hid_device* dev_;
};

}  // namespace

void Reset() {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    for (int i = 0; i < 2; ++i) {
        world.keyboards[i].model = std::make_unique<sim::SimKeyboard>();
        world.keyboards[i].plugged = i == 0;
        ++world.keyboards[i].generation;
    }
    world.interfaces = KeyboardInterfaces(0);
    const auto second = KeyboardInterfaces(1);
    world.interfaces.insert(world.interfaces.end(), second.begin(), second.end());
    world.interfaces.push_back(
        {"/dev/hidraw-other-vendor", 0x046D, kProductId, kCommandUsagePage, kCommandUsage, Role::Foreign, -1});
    world.interfaces.push_back(
        {"/dev/hidraw-other-product", kVendorId, 0x6700, kCommandUsagePage, kCommandUsage, Role::Foreign, -1});
    world.written.clear();
    world.breaches = 0;
}

sim::SimKeyboard& Keyboard(int index) {
    std::lock_guard lock(TheWorld().mutex);
    return *TheWorld().keyboards[index].model;
}

void SetPlugged(int index, bool plugged) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    KeyboardModel& kb = world.keyboards[index];
    if (kb.plugged == plugged) return;
    kb.plugged = plugged;
    if (plugged) ++kb.generation;
    world.inputArrived.notify_all();  // readers of dead handles wake up and fail
}

void SendConsumerReport(const std::vector<uint8_t>& report) {
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    Broadcast(world, 0, Role::Consumer, report);
}

void SendConsumerCode(uint16_t usage) {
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

int OpenHandles() {
    std::lock_guard lock(TheWorld().mutex);
    return static_cast<int>(TheWorld().open.size());
}

int Breaches() { return TheWorld().breaches.load(); }

}  // namespace tessel::test::hidapi_double

using namespace tessel::test::hidapi_double;

extern "C" {

int hid_init(void) {
    GlobalCall call;
    return 0;
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    GlobalCall call;
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const auto& itf : world.interfaces) {
        if (!Present(world, itf)) continue;
        if (vendor_id != 0 && itf.vendor != vendor_id) continue;
        if (product_id != 0 && itf.product != product_id) continue;
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(itf.path.c_str());
        info->vendor_id = itf.vendor;
        info->product_id = itf.product;
        info->usage_page = itf.usagePage;
        info->usage = itf.usage;
        info->bus_type = HID_API_BUS_USB;
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void hid_free_enumeration(struct hid_device_info* devs) {
    GlobalCall call;
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open_path(const char* path) {
    GlobalCall call;
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    for (const auto& itf : world.interfaces) {
        if (itf.path != path || !Present(world, itf)) continue;
        auto* dev = new hid_device;
        dev->path = itf.path;
        dev->role = itf.role;
        dev->keyboard = itf.keyboard;
        dev->generation = itf.keyboard >= 0 ? world.keyboards[itf.keyboard].generation : 0;
        world.open.push_back(dev);
        return dev;
    }
    return nullptr;
}

void hid_close(hid_device* dev) {
    if (dev == nullptr) return;
    World& world = TheWorld();
    if (dev->busy.exchange(true)) ++world.breaches;  // closed while another call uses it
    if (dev->reading.load()) ++world.breaches;       // closed under a running read
    {
        std::lock_guard lock(world.mutex);
        std::erase(world.open, dev);
    }
    delete dev;
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    HandleCall use(dev);
    World& world = TheWorld();
    std::vector<uint8_t> report(data, data + length);
    tessel::sim::SimKeyboard* model = nullptr;
    {
        std::lock_guard lock(world.mutex);
        if (!Alive(world, dev) || length == 0) return -1;
        if (dev->keyboard == 0) world.written.emplace_back(dev->role, report);
        if (dev->role != Role::Command) return static_cast<int>(length);
        model = world.keyboards[dev->keyboard].model.get();
        std::lock_guard modelLock(model->Lock());
        if (model->Faults().refuseWrites) return -1;
    }
    tessel::Report request{};
    std::copy_n(report.begin(), std::min(report.size(), request.size()), request.begin());
    const auto reply = model->HandleRequest(request);
    if (reply) {
        std::lock_guard lock(world.mutex);
        Broadcast(world, dev->keyboard, Role::Command, std::vector<uint8_t>(reply->begin(), reply->end()));
    }
    return static_cast<int>(length);
}

int hid_send_feature_report(hid_device* dev, const unsigned char*, size_t length) {
    HandleCall use(dev);
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    if (!Alive(world, dev) || length == 0) return -1;
    return static_cast<int>(length);
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    if (dev->reading.exchange(true)) ++TheWorld().breaches;  // two reads on one handle at once
    World& world = TheWorld();
    int result = 0;
    {
        std::unique_lock lock(world.mutex);
        auto ready = [&] { return !Alive(world, dev) || !dev->input.empty(); };
        if (milliseconds < 0) {
            world.inputArrived.wait(lock, ready);
        } else {
            world.inputArrived.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
        }
        if (!Alive(world, dev)) {
            result = -1;
        } else if (!dev->input.empty()) {
            const std::vector<uint8_t> report = std::move(dev->input.front());
            dev->input.pop_front();
            const std::size_t n = std::min(length, report.size());
            std::memcpy(data, report.data(), n);
            result = static_cast<int>(n);
        }
    }
    dev->reading.store(false);
    return result;
}

const wchar_t* hid_error(hid_device* dev) {
    if (dev == nullptr) {
        GlobalCall call;  // the process-wide error string
    }
    return L"simulated hidapi failure";
}

}  // extern "C"
