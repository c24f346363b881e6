// The keyboard's 3-byte key entry, the translations between entries and key records, and key blocks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "config/configuration_image.h"
#include "device/device_constants.h"

namespace tessel {

struct KeyEntry {
    uint8_t type = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;

    bool operator==(const KeyEntry&) const = default;
};

// Entry types.
inline constexpr uint8_t kEntryNone = 0;
inline constexpr uint8_t kEntryMouse = 1;
inline constexpr uint8_t kEntryKeyboard = 2;
inline constexpr uint8_t kEntryConsumer = 3;
inline constexpr uint8_t kEntrySystem = 4;
inline constexpr uint8_t kEntryAction = 5;
inline constexpr uint8_t kEntryGKey = 6;
// p1 values.
inline constexpr uint8_t kMouseButtons = 1;
inline constexpr uint8_t kMouseWheel = 5;
inline constexpr uint8_t kKeyboardModifier = 1;
inline constexpr uint8_t kKeyboardUsage = 2;
inline constexpr uint8_t kActionPlayMacro = 1;
inline constexpr uint8_t kActionStopMacro = 2;
inline constexpr uint8_t kActionDeviceFunction = 5;
inline constexpr uint8_t kGKeyOwnFunction = 0xA2;

// A key block or the default matrix: one entry per keyboard position.
using KeyMatrix = std::array<KeyEntry, kKeyEntryCount>;

// The 480-byte device form and back.
KeyMatrix KeyMatrixFromBytes(std::span<const uint8_t, kKeyBlockSize> bytes);
std::array<uint8_t, kKeyBlockSize> KeyMatrixToBytes(const KeyMatrix& matrix);

// The key an entry stands for; 0 for none.
uint16_t KeyCodeOfEntry(const KeyEntry& entry);
// Key of the lowest set bit of a modifier mask (left Ctrl .. right Win); 0 for an empty mask.
uint16_t ModifierKeyCode(uint8_t mask);

// The entry that sends a key code: modifier keys as a modifier mask, mouse buttons and wheel as mouse entries,
// other keys as their keyboard usage (0 when the key has none).
KeyEntry EntryOfKeyCode(uint32_t keyCode);

// The entry a position sends for a record, given the position's default entry and the macro list position
// that the record's macro id stands for (FindMacroIndex).
KeyEntry EntryOfRecord(const KeyRecord& record, const KeyEntry& defaultEntry, int macroPosition);

// Fills a profile block from a key block read from the keyboard: reset, then each position that differs from
// its default entry sets the record of the position's default key.
void ImportKeyBlock(std::span<KeyRecord, kRecordsPerBlock> block, std::span<const uint8_t, kKeyBlockSize> read,
                    const KeyMatrix& defaultMatrix);

}  // namespace tessel
