// Feeds arbitrary notifications from the request library through the dispatcher: consumer-control codes,
// device-list changes, stray command reports and the replies to command exchanges, each reply of any length
// and content. Exchanges end with a device result code, the G-key bank follows the bank-switch codes, and every
// consumer code reaches the window as the one event it stands for.
#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "abi/portmux_abi.h"
#include "device/command_set.h"
#include "device/input_dispatcher.h"
#include "fuzz/scratch_file.h"

namespace {

using tessel::fuzz::Check;

constexpr std::size_t kMaxReplyBytes = 80;  // longer than a report, so short, whole and overlong replies come
constexpr uint16_t kKnownCodes[] = {tessel::kCodeGKeyBankSwitch, tessel::kCodeLightingChanged,
                                    tessel::kCodeTransferStarted, tessel::kCodeTransferEnded, 0x1801};

// The replies the keyboard gives to the reports of the current input, in order; an empty entry is silence.
struct Script {
    FuzzedDataProvider* input = nullptr;
};
Script g_script;

// Counts what the dispatcher asks of the window.
class CountingEvents : public tessel::DeviceEvents {
public:
    void GKeyBankChanged(bool) override { ++bankChanges; }
    void LightingChangedOnKeyboard() override { ++lightingChanges; }
    void ShowTransferIcon(bool) override { ++transferIcons; }
    void RefreshFromKeyboard() override {}
    void KeyboardRemoved() override {}
    void HideMainWindow() override {}
    void WaitUntilTrayReady() override {}
    void SetTrayBaseIcon(int) override {}
    void PostOpen() override {}

    int bankChanges = 0;
    int lightingChanges = 0;
    std::atomic<int> transferIcons{0};
};

void Notify(uint32_t kind, uint32_t tag, std::vector<uint8_t> bytes, uint16_t usage, uint32_t value) {
    const PortmuxNotification n{kind, tag, value, usage, 0, bytes.empty() ? nullptr : bytes.data()};
    tessel::OnLibraryNotification(&n);
}

// ---- The library: a keyboard that is always present and answers each report as the input says, at once.

int Init(int) { return 1; }
int DeviceCount(const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return 1; }
int WriteOne(const void*, uint32_t, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t*) {
    FuzzedDataProvider& input = *g_script.input;
    if (input.ConsumeBool()) {  // silence otherwise
        std::vector<uint8_t> reply =
            input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, kMaxReplyBytes));
        Notify(1, tessel::kTagCommand, reply, 0, static_cast<uint32_t>(reply.size()));
    }
    return input.ConsumeIntegralInRange<int>(0, 8) != 0 ? 1 : 0;  // now and then the library refuses
}
int AsyncRead(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t* id) {
    if (id != nullptr) *id = 1;
    return 1;
}
int StatusWrite(const void*, PortmuxCallback, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t* id) {
    if (id != nullptr) *id = 2;
    return 1;
}
int DeleteById(uint32_t) { return 1; }
int Debug(int) { return 1; }
int End() { return 1; }
int DeleteByHandle(void*) { return 1; }
int StatusGet(const void*, PortmuxCallback, uint32_t, uint32_t, uint32_t*) { return 0; }
int SetFeature(const void*, const uint8_t*, uint32_t, uint32_t, uint32_t*) { return 1; }

tessel::RequestLibrary ScriptedLibrary() {
    return {&Init,  &DeviceCount, &WriteOne,       &AsyncRead, &StatusWrite, &DeleteById,
            &Debug, &End,         &DeleteByHandle, &WriteOne,  &StatusGet,   &SetFeature};
}

// No waiting: a silent keyboard is found out at once.
tessel::TransportTimings NoWaiting() {
    tessel::TransportTimings t;
    t.replyWait = t.retryPause = t.slotPoll = t.endUpdatePause = std::chrono::milliseconds(0);
    t.replySpin = std::chrono::microseconds(0);
    return t;
}

bool IsResultCode(int result) {
    switch (result) {
        case tessel::kResultDone:
        case tessel::kResultNoKeyboard:
        case tessel::kResultRefused:
        case tessel::kResultNoReply:
        case tessel::kResultShortReply:
        case tessel::kResultStatusFF:
        case tessel::kResultStatusFE: return true;
        default: return false;
    }
}

int RunCommand(tessel::DeviceLink& link, FuzzedDataProvider& input) {
    std::array<uint8_t, tessel::kKeyBlockSize> block{};
    std::array<uint8_t, tessel::kSettingsSize> settings{};
    std::array<uint8_t, tessel::kLightingReadSize> lighting{};
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: return tessel::ReadSettings(link, settings);
        case 1:
            return tessel::ReadLighting(link, lighting, input.ConsumeIntegral<uint8_t>(),
                                        input.ConsumeIntegral<uint16_t>());
        case 2: return tessel::ReadKeyBlock(link, block, input.ConsumeIntegralInRange(0, 2));
        case 3: return tessel::WriteSettings(link, settings);
        default: return tessel::TestCommand(link);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    g_script.input = &input;
    tessel::DeviceLink link(ScriptedLibrary(), NoWaiting());
    CountingEvents events;
    int bankSwitches = 0;
    int lightingCodes = 0;
    int transferCodes = 0;
    {
        tessel::InputDispatcher dispatcher(link, events, {});
        dispatcher.RegisterReads();
        while (input.remaining_bytes() > 0) {
            switch (input.ConsumeIntegralInRange(0, 3)) {
                case 0: {
                    const uint16_t usage =
                        input.ConsumeBool() ? input.PickValueInArray(kKnownCodes) : input.ConsumeIntegral<uint16_t>();
                    bankSwitches += usage == tessel::kCodeGKeyBankSwitch;
                    lightingCodes += usage == tessel::kCodeLightingChanged;
                    transferCodes += usage == tessel::kCodeTransferStarted || usage == tessel::kCodeTransferEnded;
                    Notify(1, tessel::kTagConsumer, {}, usage, 2);
                    break;
                }
                case 1: Check(IsResultCode(RunCommand(link, input))); break;
                case 2: {  // a report nobody waits for, or a notification of another kind or tag
                    std::vector<uint8_t> bytes =
                        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, kMaxReplyBytes));
                    const uint32_t kind = input.ConsumeIntegralInRange<uint32_t>(0, 2);
                    const uint32_t tag = input.ConsumeBool() ? tessel::kTagCommand : input.ConsumeIntegral<uint32_t>();
                    Notify(kind, tag, bytes, input.ConsumeIntegral<uint16_t>(), static_cast<uint32_t>(bytes.size()));
                    break;
                }
                default: Notify(0, tessel::kTagCommand, {}, 0, input.ConsumeIntegralInRange<uint32_t>(0, 2)); break;
            }
        }
        dispatcher.WaitForIconThreads();
        Check(dispatcher.GKeyBankIsB() == (bankSwitches % 2 == 1));
        Check(dispatcher.LockStatus()[0] == tessel::kLockStatusReportId);
    }
    Check(events.bankChanges == bankSwitches);
    Check(events.lightingChanges == lightingCodes);
    Check(events.transferIcons.load() == transferCodes);
    g_script.input = nullptr;
    return 0;
}
