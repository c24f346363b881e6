/*
 * Turns one simulated keyboard into a request library. The selector of a call picks an interface,
 * RequestAsyncRead enters callbacks in a table, and a write hands its report to the keyboard,
 * saves the memory if the command can change it and queues the reply for the command reads.
 * Callbacks run later on worker threads, not inside the call that caused them. One lock guards the
 * table and another the keyboard; the code here takes them one after the other, not nested, and
 * changes should keep to that, since nesting them in differing orders could deadlock.
 */
#include "portmux/sim/sim_portmux.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "abi/byte_order.h"
#include "abi/check_value.h"
#include "abi/portmux_functions.h"
#include "base/safe_file_write.h"
#include "device/command_set.h"
#include "portmux/sim/notification_worker.h"

namespace tessel::sim {

namespace {

// The kind decides what a notification's value means: the device count, 0 or 1, for a device list,
// and the number of data bytes for a report.
constexpr uint32_t kKindDeviceList = 0;
constexpr uint32_t kKindReport = 1;
constexpr uint32_t kConsumerReportBytes = 2;  // a consumer report carries the 16-bit usage, little-endian

// None stands for an unknown selector, and in Broadcast for all interfaces. The two uses do not
// clash, because RequestAsyncRead refuses to register a read under None.
enum class Interface { Command, Consumer, Status, None };

// The selector must point to a full Selector. Its bytes are copied out, so it needs no alignment,
// and compared by value, so a caller may pass its own copy.
Interface InterfaceOf(const void* selector) {
    Selector s{};
    std::memcpy(s.data(), selector, s.size());
    if (s == CommandSelector()) return Interface::Command;
    if (s == ConsumerSelector()) return Interface::Consumer;
    if (s == StatusSelector()) return Interface::Status;
    return Interface::None;
}

// Keep in step with the write commands in SimKeyboard::Answer: one missing here would change
// memory without a save. Only the command byte is judged, so a write the keyboard refused also
// causes a save, of unchanged memory.
bool ChangesMemory(uint8_t command) {
    switch (static_cast<CommandCode>(command)) {
        case CommandCode::WriteSettings:
        case CommandCode::WriteLighting:
        case CommandCode::WriteKeyBlock:
        case CommandCode::WriteMacroArea:
        case CommandCode::WriteKeyColours: return true;
        default: return false;
    }
}

// A registered read. It stays in the table after a notification and goes on receiving them until
// it is deleted or Reset is called.
struct Read {
    Interface interface;
    PortmuxCallback callback;
    uint32_t tag;
};

}  // namespace

struct SimPortmux::Impl {
    std::mutex mutex;  // guards reads, nextId, statePath, lastStatus
    SimKeyboard keyboard;
    std::map<uint32_t, Read> reads;
    uint32_t nextId = 1;
    std::string statePath;
    std::vector<uint8_t> lastStatus;
    // Command replies and consumer codes travel on different threads, so a consumer callback that waits for
    // the GUI never holds up command replies.
    NotificationWorker commandWorker;
    NotificationWorker consumerWorker;

    // Status reads share the consumer worker; they are sent only presence changes.
    NotificationWorker& WorkerFor(Interface interface) {
        return interface == Interface::Command ? commandWorker : consumerWorker;
    }

    uint32_t AddRead(Interface interface, PortmuxCallback callback, uint32_t tag) {
        std::lock_guard lock(mutex);
        // Ids start at 1 and come from one counter shared with RequestStatusWrite.
        const uint32_t id = nextId++;
        reads[id] = Read{interface, callback, tag};
        return id;
    }

    // Posts one notification to every read on the interface (every read when interface is None).
    void Broadcast(Interface interface, QueuedNotification base) {
        std::lock_guard lock(mutex);
        for (const auto& [id, read] : reads) {
            if (interface != Interface::None && read.interface != interface) continue;
            // Each read needs its own copy, since callback and tag differ. The worker is chosen by
            // the read's interface, so a broadcast to all interfaces is split between both
            // threads.
            QueuedNotification n = base;
            n.callback = read.callback;
            n.tag = read.tag;
            WorkerFor(read.interface).Post(std::move(n));
        }
    }

    // Copies the path and the memory under their own locks, then writes the file with neither
    // held, so a slow disk does not hold up other calls.
    void SaveState() {
        std::string path;
        {
            std::lock_guard lock(mutex);
            path = statePath;
        }
        if (path.empty()) return;
        std::vector<uint8_t> bytes;
        {
            std::lock_guard lock(keyboard.Lock());
            bytes = SerializeMemory(keyboard.Memory());
        }
        // With an error code a directory that cannot be created does not throw out of the library
        // call.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    void LoadState(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that is missing, or that DeserializeMemory refuses, leaves the keyboard's memory
        // as it was.
        if (!in) return;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto memory = DeserializeMemory(bytes)) {
            std::lock_guard lock(keyboard.Lock());
            keyboard.Memory() = *memory;
        }
    }
};

SimPortmux::SimPortmux() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
SimPortmux::~SimPortmux() = default;

SimPortmux& SimPortmux::Instance() {
    // Never destroyed: its delivery threads run until the process ends.
    static SimPortmux* instance = new SimPortmux();
    return *instance;
}

void SimPortmux::Reset() {
    // Deliveries are finished before the reads go, and with no lock held: a callback still running
    // may call the library and need the table lock, which would deadlock if this thread waited
    // while holding it.
    impl_->commandWorker.Clear();
    impl_->consumerWorker.Clear();
    Drain();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->reads.clear();
        impl_->statePath.clear();
        impl_->lastStatus.clear();
    }
    std::lock_guard lock(impl_->keyboard.Lock());
    impl_->keyboard.Memory() = FactoryMemory();
    impl_->keyboard.Faults() = SimFaults{};
    impl_->keyboard.Received().clear();
    impl_->keyboard.SetRequestWatch(nullptr);
    // Sets the keyboard's own flag, which sends no notification; SimPortmux::SetPlugged would also
    // try to take the lock already held here.
    impl_->keyboard.SetPlugged(true);
}

// When the file does not exist yet, it is not created here but by the first write command after
// this.
void SimPortmux::UseStateFile(const std::string& path) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->statePath = path;
    }
    impl_->LoadState(path);
}

SimKeyboard& SimPortmux::Keyboard() { return impl_->keyboard; }

std::vector<uint8_t> SimPortmux::LastLockStatus() {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastStatus;
}

void SimPortmux::SendConsumerCode(uint16_t usage) {
    QueuedNotification n;
    n.due = std::chrono::steady_clock::now();
    n.kind = kKindReport;
    n.value = kConsumerReportBytes;
    n.usage = usage;
    // Sized first because the usage is written in place. Usage 0x1234 becomes the bytes 34 12.
    n.data.resize(kConsumerReportBytes);
    WriteLe16(n.data, 0, usage);
    impl_->Broadcast(Interface::Consumer, std::move(n));
}

void SimPortmux::SetPlugged(bool plugged) {
    {
        // The state changes before the notice is queued, so a callback that asks for the device
        // count gets the new one. Setting the state it already has still notifies the reads.
        std::lock_guard lock(impl_->keyboard.Lock());
        impl_->keyboard.SetPlugged(plugged);
    }
    QueuedNotification n;
    n.due = std::chrono::steady_clock::now();
    n.kind = kKindDeviceList;
    n.value = plugged ? 1 : 0;
    impl_->Broadcast(Interface::None, std::move(n));
}

void SimPortmux::Drain() {
    impl_->commandWorker.Drain();
    impl_->consumerWorker.Drain();
}

// ---- The exports, served by the process-wide instance ----

int SimPortmux::Init(int) { return 1; }

// Returns 0 for a bad check value or an unknown selector as well as for an unplugged keyboard, so
// a caller cannot tell these apart.
int SimPortmux::RequestGetDeviceCount(const void* selector, uint32_t, uint32_t, uint32_t check, uint32_t*) {
    if (!CheckValueMatches(selector, nullptr, 0, nullptr, 0, check)) return 0;
    if (InterfaceOf(selector) == Interface::None) return 0;
    SimKeyboard& keyboard = Instance().Keyboard();
    std::lock_guard lock(keyboard.Lock());
    return keyboard.Plugged() ? 1 : 0;
}

int SimPortmux::RequestWriteOne(const void* selector, uint32_t, uint32_t, const uint8_t* data, uint32_t length,
                                uint32_t check, uint32_t*) {
    // The length must be exact, because the fixed-size span built below has no length of its own
    // to check.
    if (data == nullptr || length != kReportSize) return 0;
    if (!CheckValueMatches(selector, nullptr, 0, data, length, check)) return 0;
    if (InterfaceOf(selector) != Interface::Command) return 0;
    SimPortmux& self = Instance();
    SimKeyboard& keyboard = self.Keyboard();
    std::chrono::microseconds latency;
    {
        // This lock must be released before HandleRequest, which takes the same non-recursive
        // mutex. Latency is copied out while it is held.
        std::lock_guard lock(keyboard.Lock());
        if (!keyboard.Plugged() || keyboard.Faults().refuseWrites) return 0;
        latency = keyboard.Faults().latency;
    }
    const std::optional<Report> reply =
        keyboard.HandleRequest(std::span<const uint8_t, kReportSize>(data, kReportSize));
    // Saved before the reply is queued, so a client that has seen the reply to its write can
    // expect the save to have been attempted.
    if (ChangesMemory(data[kReportCommandOffset])) self.impl_->SaveState();
    if (reply) {
        QueuedNotification n;
        n.due = std::chrono::steady_clock::now() + latency;
        n.kind = kKindReport;
        n.value = kReportSize;
        n.data.assign(reply->begin(), reply->end());
        self.impl_->Broadcast(Interface::Command, std::move(n));
    }
    // Means the report was taken, not that it succeeded: a dropped reply or an error status also
    // ends here, and the client learns of it only through its reads.
    return 1;
}

int SimPortmux::RequestAsyncRead(const void* selector, PortmuxCallback cb, uint32_t tag, uint32_t check,
                                 uint32_t* idSlot) {
    if (!CheckValueMatches(selector, reinterpret_cast<const void*>(cb), tag, nullptr, 0, check)) return 0;
    const Interface interface = InterfaceOf(selector);
    if (interface == Interface::None || cb == nullptr) return 0;
    // The read is live from here on, so its callback may run before idSlot is filled.
    const uint32_t id = Instance().impl_->AddRead(interface, cb, tag);
    if (idSlot != nullptr) *idSlot = id;
    return 1;
}

int SimPortmux::RequestStatusWrite(const void* selector, PortmuxCallback cb, uint32_t tag, const uint8_t* data,
                                   uint32_t length, uint32_t check, uint32_t* idSlot) {
    if (data == nullptr || length == 0) return 0;
    if (!CheckValueMatches(selector, reinterpret_cast<const void*>(cb), tag, data, length, check)) return 0;
    if (InterfaceOf(selector) != Interface::Status) return 0;
    Impl& impl = *Instance().impl_;
    {
        std::lock_guard lock(impl.keyboard.Lock());
        if (!impl.keyboard.Plugged()) return 0;
    }
    // Only the bytes are kept, for LastLockStatus. No read is registered, so deleting the id
    // handed out here returns 0.
    std::lock_guard lock(impl.mutex);
    impl.lastStatus.assign(data, data + length);
    if (idSlot != nullptr) *idSlot = impl.nextId++;
    return 1;
}

int SimPortmux::RequestWrite(const void* selector, uint32_t a, uint32_t b, const uint8_t* data, uint32_t length,
                             uint32_t check, uint32_t* idSlot) {
    return RequestWriteOne(selector, a, b, data, length, check, idSlot);
}

// Returns 0 for an unknown or already deleted id. A notification queued earlier carries its own
// copy of the callback, and nothing here withdraws it, so the callback may still run after this
// returns.
int SimPortmux::DeleteRequestFromUnitId(uint32_t id) {
    Impl& impl = *Instance().impl_;
    std::lock_guard lock(impl.mutex);
    return impl.reads.erase(id) > 0 ? 1 : 0;
}

int SimPortmux::Debug(int) { return 1; }
// Leaves registered reads and the workers as they are.
int SimPortmux::End() { return 1; }
int SimPortmux::DeleteRequestFromHandle(void*) { return 0; }
int SimPortmux::RequestStatusGet(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t*) { return 0; }

// Checks the call and keeps none of its data; the selector's interface is not looked at.
int SimPortmux::RequestStatusSetFeature(const void* selector, const uint8_t* data, uint32_t length, uint32_t check,
                                        uint32_t*) {
    if (data == nullptr) return 0;
    return CheckValueMatches(selector, nullptr, 0, data, length, check) ? 1 : 0;
}

// Binds SimPortmux itself, not the SimLibrary of the shared library, so Init here reads no
// environment variables and attaches no state file.
RequestLibrary SimPortmux::InProcessTable() {
    RequestLibrary table;
#define TESSEL_PORTMUX_IMPL SimPortmux
    TESSEL_PORTMUX_FUNCTIONS(TESSEL_PORTMUX_TABLE_ENTRY)
#undef TESSEL_PORTMUX_IMPL
    return table;
}

}  // namespace tessel::sim
