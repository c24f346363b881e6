#include "config/native_key_translation.h"

#include <array>

#include "config/key_codes.h"

namespace tessel {

namespace {

struct EvdevKey {
    uint16_t evdev;  // Linux input event code
    uint16_t code;   // key code: set-1 scan code, plus 0x100 for E0 keys
};

// Keys whose evdev code is not their set-1 scan code (evdev codes 1..83 are the set-1 codes themselves, except
// Num Lock, which the key tables know by its extended form, while plain 0x45 is Pause).
constexpr EvdevKey kEvdevKeys[] = {
    {69, 0x145},   // Num Lock
    {86, 0x056},   // the 102nd key
    {87, 0x057},   // F11
    {88, 0x058},   // F12
    {89, 0x073},   // Ro
    {92, 0x079},   // Henkan (convert)
    {93, 0x070},   // Katakana/Hiragana
    {94, 0x07B},   // Muhenkan (no convert)
    {96, 0x11C},   // pad Enter
    {97, 0x11D},   // right Ctrl
    {98, 0x135},   // pad /
    {99, 0x137},   // Print Screen (Sys Rq)
    {100, 0x138},  // right Alt
    {102, 0x147},  // Home
    {103, 0x148},  // Up
    {104, 0x149},  // Page Up
    {105, 0x14B},  // Left
    {106, 0x14D},  // Right
    {107, 0x14F},  // End
    {108, 0x150},  // Down
    {109, 0x151},  // Page Down
    {110, 0x152},  // Insert
    {111, 0x153},  // Delete
    {113, 0x120},  // mute
    {114, 0x12E},  // volume down
    {115, 0x130},  // volume up
    {116, 0x15E},  // power
    {119, 0x045},  // Pause
    {121, 0x07E},  // pad comma
    {122, 0x072},  // Hangeul
    {123, 0x071},  // Hanja
    {124, 0x07D},  // Yen
    {125, 0x15B},  // left Win
    {126, 0x15C},  // right Win
    {127, 0x15D},  // Application (menu)
    {128, 0x168},  // browser stop
    {140, 0x121},  // calculator
    {142, 0x15F},  // sleep
    {143, 0x163},  // wake
    {155, 0x16C},  // mail
    {156, 0x166},  // browser favourites
    {157, 0x16B},  // my computer
    {158, 0x16A},  // browser back
    {159, 0x169},  // browser forward
    {163, 0x119},  // next track
    {164, 0x122},  // play/pause
    {165, 0x110},  // previous track
    {166, 0x124},  // stop
    {171, 0x16D},  // media player (consumer control configuration)
    {172, 0x132},  // browser home
    {173, 0x167},  // browser refresh
    {183, 0x064},  // F13
    {217, 0x165},  // browser search
    {226, 0x16D},  // media player
};

constexpr uint32_t kLastSameAsScanCode = 83;  // evdev 1..83 equal their set-1 scan code (keypad . is the last)
constexpr uint32_t kEvdevNumLock = 69;
constexpr uint32_t kEvdevCodeCount = 256;

constexpr std::array<uint16_t, kEvdevCodeCount> BuildEvdevTable() {
    std::array<uint16_t, kEvdevCodeCount> table{};
    for (uint32_t evdev = 1; evdev <= kLastSameAsScanCode; ++evdev) {
        if (evdev != kEvdevNumLock) table[evdev] = static_cast<uint16_t>(evdev);
    }
    for (const EvdevKey& key : kEvdevKeys) table[key.evdev] = key.code;
    return table;
}

constexpr std::array<uint16_t, kEvdevCodeCount> kEvdevTable = BuildEvdevTable();

// Virtual key of the 102nd key, which has no row of its own in the key table.
constexpr uint16_t kKey102nd = 0x056;
constexpr uint8_t kVirtualKey102nd = 0xE2;

uint8_t VirtualKeyOf(uint16_t code) {
    if (code == kKey102nd) return kVirtualKey102nd;
    const KeyInfo* info = KeyInfoOf(code);
    return info != nullptr ? info->vk : 0;
}

}  // namespace

uint16_t KeyCodeOfNativeScanCode(uint32_t nativeScanCode) {
    if (nativeScanCode < kEvdevToNativeOffset) return kNoKey;
    const uint32_t evdev = nativeScanCode - kEvdevToNativeOffset;
    return evdev < kEvdevCodeCount ? kEvdevTable[evdev] : kNoKey;
}

std::optional<KeyMessage> TranslateNativeKeyEvent(const NativeKeyEvent& event) {
    const uint16_t code = KeyCodeOfNativeScanCode(event.nativeScanCode);
    if (code == kNoKey) return std::nullopt;
    KeyMessage message;
    message.vk = VirtualKeyOf(code);
    message.param = static_cast<uint32_t>(code & 0xFF) << kKeyParamScanShift;
    if (code >= kExtendedKeyBase) message.param |= kKeyParamExtended;
    if (event.autoRepeat) {
        message.param |= kKeyParamRepeat;
    } else if (event.release) {
        message.param |= kKeyParamRelease;
    }
    message.timestamp = event.timestamp;
    return message;
}

uint16_t KeyCodeOfMessage(const KeyMessage& message) { return KeyCodeFromKeyMessage(message.vk, message.param); }

}  // namespace tessel
