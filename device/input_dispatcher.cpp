#include "device/input_dispatcher.h"

#include <thread>

#include "abi/check_value.h"

namespace tessel {

namespace {

constexpr uint32_t kKindDeviceList = 0;
constexpr uint32_t kKindReport = 1;
constexpr auto kIconThreadPause = std::chrono::milliseconds(1);

// The library's callback carries no user data, so the dispatcher that registered the reads is kept here.
std::atomic<InputDispatcher*> g_dispatcher{nullptr};
// Notifications inside OnLibraryNotification: counted before the dispatcher is looked up, so that a dispatcher
// going away can wait for every call that may still be using it.
std::atomic<int> g_callsInFlight{0};
constexpr auto kInFlightPoll = std::chrono::microseconds(200);

uint32_t CallbackWordOfNotification() { return CallbackWord(reinterpret_cast<const void*>(&OnLibraryNotification)); }

}  // namespace

extern "C" int OnLibraryNotification(const PortmuxNotification* n) {
    g_callsInFlight.fetch_add(1);
    InputDispatcher* dispatcher = g_dispatcher.load();
    const int result = dispatcher == nullptr || n == nullptr ? 1 : dispatcher->Dispatch(*n);
    g_callsInFlight.fetch_sub(1);
    return result;
}

InputDispatcher::InputDispatcher(DeviceLink& link, DeviceEvents& events, std::function<void(int)> onDeviceCount)
    : link_(link), events_(events), onDeviceCount_(std::move(onDeviceCount)) {}

InputDispatcher::~InputDispatcher() {
    InputDispatcher* self = this;
    g_dispatcher.compare_exchange_strong(self, nullptr);
    // A notification that found this dispatcher before it was cleared may still be inside Dispatch. (The
    // program never destroys its dispatcher; tesselctl and the tests do, from a thread no callback waits for.)
    while (g_callsInFlight.load() != 0) std::this_thread::sleep_for(kInFlightPoll);
    WaitForIconThreads();
}

void InputDispatcher::RegisterReads() {
    g_dispatcher.store(this);
    const RequestLibrary& lib = link_.Library();
    auto registerRead = [&](const Selector& selector, uint32_t tag, uint32_t& id) {
        lib.DeleteRequestFromUnitId(id);
        const uint32_t check = ComputeCheckValue(selector, CallbackWordOfNotification(), tag, {});
        lib.RequestAsyncRead(selector.data(), &OnLibraryNotification, tag, check, &id);
    };
    registerRead(ConsumerSelector(), kTagConsumer, consumerReadId_);
    registerRead(CommandSelector(), kTagCommand, commandReadId_);
}

void InputDispatcher::WriteLockStatus() {
    std::lock_guard lock(statusMutex_);
    const RequestLibrary& lib = link_.Library();
    const Selector selector = StatusSelector();
    lib.DeleteRequestFromUnitId(statusWriteId_);
    const uint32_t check = ComputeCheckValue(selector, CallbackWordOfNotification(), kTagLockStatus, lockStatus_);
    lib.RequestStatusWrite(selector.data(), &OnLibraryNotification, kTagLockStatus, lockStatus_.data(),
                           static_cast<uint32_t>(lockStatus_.size()), check, &statusWriteId_);
}

bool InputDispatcher::GKeyBankIsB() const {
    std::lock_guard lock(statusMutex_);
    return (lockStatus_[1] & kGKeyBankBit) != 0;
}

std::array<uint8_t, 2> InputDispatcher::LockStatus() const {
    std::lock_guard lock(statusMutex_);
    return lockStatus_;
}

int InputDispatcher::Dispatch(const PortmuxNotification& n) {
    if (n.kind == kKindDeviceList) {
        if (n.tag == kTagCommand && onDeviceCount_) onDeviceCount_(static_cast<int>(n.value));
        return 1;
    }
    if (n.kind != kKindReport) return 1;
    if (n.tag == kTagCommand) {
        if (link_.ReplyAwaited()) DeliverReply(link_, n.value, n.data);
        return 1;
    }
    if (n.tag != kTagConsumer) return 1;
    switch (n.usage) {
        case kCodeGKeyBankSwitch: SwitchGKeyBank(); break;
        case kCodeLightingChanged: events_.LightingChangedOnKeyboard(); break;
        case kCodeTransferStarted: StartIconThread(true); break;
        case kCodeTransferEnded: StartIconThread(false); break;
        default: break;  // 0x1801..0x1804 and unknown codes have no effect
    }
    return 1;
}

void InputDispatcher::SwitchGKeyBank() {
    bool bankB = false;
    {
        std::lock_guard lock(statusMutex_);
        lockStatus_[1] ^= kGKeyBankBit;
        bankB = (lockStatus_[1] & kGKeyBankBit) != 0;
    }
    WriteLockStatus();
    events_.GKeyBankChanged(bankB);
}

void InputDispatcher::StartIconThread(bool transferring) {
    ++iconThreadsAlive_;
    std::thread([this, transferring] {
        {
            // Icon threads take turns: each waits until no other one is changing the icon.
            std::lock_guard running(iconMutex_);
            events_.ShowTransferIcon(transferring);
            std::this_thread::sleep_for(kIconThreadPause);
        }
        --iconThreadsAlive_;
    }).detach();
}

void InputDispatcher::WaitForIconThreads() {
    while (iconThreadsAlive_.load() > 0) std::this_thread::sleep_for(kIconThreadPause);
}

}  // namespace tessel
