// Key events of the program's own windows, as the windowing system delivers them (native scan code, press or
// release, auto-repeat flag, timestamp), translated to the virtual key and key-message parameter that key
// capture and the macro recorder work on.
//
// The native scan code is the evdev code + 8 (X11 and Wayland). The parameter carries the set-1 scan code in bits
// 16..23, bit 24 for keys sent with the E0 prefix, bit 30 for an auto-repeat and bit 31 for a release.
#pragma once

#include <cstdint>
#include <optional>

namespace tessel {

inline constexpr uint32_t kEvdevToNativeOffset = 8;  // native scan code = evdev code + 8
inline constexpr uint32_t kKeyParamScanShift = 16;   // bits 16..23: set-1 scan code
inline constexpr uint32_t kKeyParamExtended = 1u << 24;
inline constexpr uint32_t kKeyParamRepeat = 1u << 30;
inline constexpr uint32_t kKeyParamRelease = 1u << 31;

// One key event as the window system gives it.
struct NativeKeyEvent {
    uint32_t nativeScanCode = 0;
    bool release = false;
    bool autoRepeat = false;
    uint64_t timestamp = 0;  // milliseconds, in the clock of the window system's events
};

// The translated event.
struct KeyMessage {
    uint32_t vk = 0;     // virtual key
    uint32_t param = 0;  // key-message parameter (bits above)
    uint64_t timestamp = 0;

    bool IsRelease() const { return (param & kKeyParamRelease) != 0; }
    bool IsRepeat() const { return (param & kKeyParamRepeat) != 0; }
    // A key-down that is neither a repeat nor a release.
    bool IsFreshPress() const { return (param & (kKeyParamRepeat | kKeyParamRelease)) == 0; }
};

// The key code (set-1 scan code, plus 0x100 for E0 keys and the program's media codes) of a native scan code;
// 0 for a key the program does not know.
uint16_t KeyCodeOfNativeScanCode(uint32_t nativeScanCode);

// The key message of an event; nothing for a key the program does not know (the caller passes it on).
// An auto-repeated event is a key-down with bit 30 whatever its direction: some window systems deliver a held
// key as pairs of repeated release and press, and the key stays down through them.
std::optional<KeyMessage> TranslateNativeKeyEvent(const NativeKeyEvent& event);

// The key code of a translated event (the key tables' rule for key messages).
uint16_t KeyCodeOfMessage(const KeyMessage& message);

}  // namespace tessel
