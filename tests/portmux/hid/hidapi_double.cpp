// The hidapi functions the library calls. Reads are not among them: the library reads input nodes.
#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/portmux/hid/double_world.h"

using namespace tessel::test::hidapi_double;

namespace {

// Marks a call that uses hidapi's process-wide state; overlapping ones are breaches.
class GlobalCall {
public:
    GlobalCall() {
        // fetch_add returns the count from before this call, so anything above 0 means another
        // global call is still running. When two overlap, the first sees 0 and the second sees 1,
        // which makes one breach.
        if (TheWorld().globalCalls.fetch_add(1) > 0) ++TheWorld().breaches;
        std::this_thread::sleep_for(std::chrono::microseconds(50));  // widens the window a race would need
    }
    ~GlobalCall() { TheWorld().globalCalls.fetch_sub(1); }
};

// Marks a call on one handle; a second one at the same time is a breach.
class HandleCall {
public:
    explicit HandleCall(hid_device* dev) : dev_(dev) {
        // exchange returns the old flag, so true means another call still holds this handle.
        if (dev_->busy.exchange(true)) ++TheWorld().breaches;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ~HandleCall() { dev_->busy.store(false); }

private:
    hid_device* dev_;
};

}  // namespace

extern "C" {

int hid_init(void) {
    GlobalCall call;
    return 0;
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    // Counted before the mutex is taken, so a second caller that is merely waiting for the mutex
    // still shows up as an overlap.
    GlobalCall call;
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const auto& itf : world.interfaces) {
        if (!Present(world, itf)) continue;
        // A vendor or product id of 0 matches any device, as in hidapi itself.
        if (vendor_id != 0 && itf.vendor != vendor_id) continue;
        if (product_id != 0 && itf.product != product_id) continue;
        // calloc leaves next null, which ends the list, and the strings not set here null too.
        // Node and path are released with free in hid_free_enumeration, so neither may come from
        // new.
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
        // Remembers the generation at the time of opening, which later writes pass to Alive with
        // the keyboard index. An interface with a negative index belongs to no simulated keyboard
        // and gets 0.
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
    {
        std::lock_guard lock(world.mutex);
        // Removed under the lock before the delete, so code that walks world.open under the mutex
        // never meets a freed handle.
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
        if (!Alive(world, dev->keyboard, dev->generation) || length == 0) return -1;
        // Recorded before the refusal check below, so a command report that refuseWrites turns
        // down is still on record.
        if (dev->keyboard == 0) world.written.emplace_back(dev->role, report);
        if (dev->role != Role::Command) return static_cast<int>(length);
        model = world.keyboards[dev->keyboard].model.get();
        // Lock order is the world first, then the model; both are released at the end of this
        // block.
        std::lock_guard modelLock(model->Lock());
        if (model->Faults().refuseWrites) return -1;
    }
    tessel::Report request{};
    // A short report is padded with zeros and a long one is cut to the size of a Report.
    std::copy_n(report.begin(), std::min(report.size(), request.size()), request.begin());
    // Runs without the world's mutex, so other threads can open, close or unplug in the meantime.
    // The writer does not get the reply back: Broadcast passes it on for the command role, under
    // the lock again.
    const auto reply = model->HandleRequest(request);
    if (reply) {
        std::lock_guard lock(world.mutex);
        Broadcast(world, dev->keyboard, Role::Command, std::vector<uint8_t>(reply->begin(), reply->end()));
    }
    // The write counts as done even if the model gave no reply or answered with a failure status.
    return static_cast<int>(length);
}

int hid_send_feature_report(hid_device* dev, const unsigned char*, size_t length) {
    HandleCall use(dev);
    World& world = TheWorld();
    std::lock_guard lock(world.mutex);
    if (!Alive(world, dev->keyboard, dev->generation) || length == 0) return -1;
    return static_cast<int>(length);
}

const wchar_t* hid_error(hid_device* dev) {
    if (dev == nullptr) {
        GlobalCall call;  // the process-wide error string
    }
    return L"simulated hidapi failure";
}

}  // extern "C"
