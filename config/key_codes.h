// Key codes and the constant tables that relate them to virtual keys, the keyboard's device codes, HID
// consumer usages, key records, the key pick list and the language keys of their display names.
//
// Key code (16 bits): 0x001..0x07F set-1 scan code; 0x100..0x17F 0x100 + scan code of an E0-prefixed key and the
// program's media, system, mouse and office codes; 0x200 + n G-key n (0..17); 0 no key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "base/text_source.h"

namespace tessel {

inline constexpr uint16_t kNoKey = 0;
inline constexpr uint16_t kExtendedKeyBase = 0x100;
inline constexpr uint16_t kGKeyCodeBase = 0x200;
inline constexpr uint16_t kNoChoice = 0xFFFF;  // choiceIndex of keys not offered in the pick list
inline constexpr std::size_t kKeyInfoRows = 256;
inline constexpr std::size_t kPickListSize = 106;  // choice indexes 0..105; 96 is an empty line
inline constexpr uint16_t kEmptyChoice = 96;
inline constexpr std::size_t kKeyNameLength = 260;  // characters a key display name is cut to

struct KeyInfo {
    uint8_t vk = 0;                    // Windows virtual-key code
    uint8_t altVk = 0;                 // virtual key with Num Lock off (differs on the numeric pad only)
    uint16_t choiceIndex = kNoChoice;  // position in the key pick list
    uint8_t deviceCode = 0;            // keyboard's code: HID usage, 0xC0..0xD5 media/office, 0x81..0x83 system,
                                       // 0xF1..0xF5 mouse, 0 or 0xFF none
    const char* nameKey = "";          // language key of the display name, empty for none
};

// Rows indexed by RecordIndexOf(code); rows of no key are all zero.
extern const std::array<KeyInfo, kKeyInfoRows> KeyInfoTable;
// Virtual key to key code; 0 for no key.
extern const std::array<uint16_t, 256> VirtualKeyTable;
// Device codes 0xC0 + i to HID consumer usages; the first kMediaUsageCount slots are used.
inline constexpr std::size_t kMediaUsageSlots = 32;
inline constexpr std::size_t kMediaUsageCount = 18;
inline constexpr uint8_t kMediaDeviceCodeBase = 0xC0;
extern const std::array<uint16_t, kMediaUsageSlots> MediaUsageTable;
// Key codes of the pick list in choice order; 0 at the empty line.
extern const std::array<uint16_t, kPickListSize> KeyPickList;
// Keys whose key messages arrive as releases only (the recorder adds a press before each).
extern const std::array<uint16_t, 4> ReleaseOnlyKeys;
// Media keys the key capture and the recorder let through to the system.
extern const std::array<uint16_t, 18> CaptureExcludedKeys;

// Device class of a key: values equal the class field of a macro step.
enum class DeviceClass : uint8_t { None = 0, Mouse = 1, Keyboard = 2, Consumer = 3, System = 4 };

// 0x000..0x0FF -> the code; 0x100..0x1FF -> (code - 0x80) mod 256; 0x200.. -> code - 0x100.
int RecordIndexOf(uint16_t code);
// Row 0..127 -> row; row 128..255 -> row + 0x80.
uint16_t KeyCodeOfRecord(int row);

// The table row of a code, or nullptr when the code has no row (G keys and beyond).
const KeyInfo* KeyInfoOf(uint16_t code);

// The display name: the language text of the name key, else "UNKNOWN_KEY" formatted with the code; cut to
// maxChars characters.
std::string KeyDisplayName(uint16_t code, const TextSource& texts, std::size_t maxChars = kKeyNameLength);

uint16_t ChoiceIndexOf(uint16_t code);
// The key of the first row with this choice index; 0 when none.
uint16_t KeyCodeOfChoice(uint16_t choice);
// Language text of the key at this choice index; empty when none or without a name key.
std::string ChoiceName(uint16_t choice, const TextSource& texts);

// Class and device code of a key.
std::pair<DeviceClass, uint8_t> DeviceClassOf(uint16_t code);
// The key of a device-side value of the given class (keyboard: device code; system: 0x81..0x83; consumer:
// 16-bit usage); 0 when none.
uint16_t KeyCodeOfDeviceCode(DeviceClass deviceClass, uint16_t value);

// Key code of a key message: vk and the message parameter (bits 16..23 scan code, bit 24 extended flag).
uint16_t KeyCodeFromKeyMessage(uint32_t vk, uint32_t param);

bool IsReleaseOnlyKey(uint16_t code);
bool IsCaptureExcluded(uint16_t code);

}  // namespace tessel
