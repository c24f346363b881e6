/*
 * Translates between the keyboard's three-byte entries and the configuration's key records, in
 * both directions. For sending, EntryOfRecord maps a record to an entry, using EntryOfKeyCode for
 * plain keys, and KeyMatrixToBytes lays the entries out. For reading, ImportKeyBlock compares the
 * bytes with the default matrix and lets RefineImportedRecord interpret the differences.
 * KeyCodeOfEntry links positions to records, since a record belongs to the key of a position's
 * default entry. No state is kept between calls.
 */
#include "config/key_entry.h"

#include <algorithm>

#include "abi/byte_order.h"
#include "config/key_codes.h"
#include "config/key_functions.h"

namespace tessel {

namespace {

// Modifier keys by mask bit: left Ctrl, Shift, Alt, Win, then right Ctrl, Shift, Alt, Win.
constexpr std::array<uint16_t, 8> kModifierKeys{0x01D, 0x02A, 0x038, 0x15B, 0x11D, 0x036, 0x138, 0x15C};

struct MouseEntry {
    uint16_t keyCode;
    uint8_t p1;
    uint8_t p2;
};
// Both directions search this table, so a new row takes effect for sending and importing alike.
// Each key code and each p1 and p2 pair has to stay unique.
constexpr std::array<MouseEntry, 5> kMouseEntries{{
    {0x171, kMouseButtons, 0x01},
    {0x172, kMouseButtons, 0x02},
    {0x173, kMouseButtons, 0x04},
    {0x161, kMouseWheel, 0x01},
    {0x162, kMouseWheel, 0xFF},
}};

// Consumer and system entries carry a 16-bit usage in their two parameter bytes, little-endian.
uint16_t ParameterWord(const KeyEntry& e) { return ReadLe16(std::array{e.p1, e.p2}, 0); }

// Inverse of ParameterWord: usage 0x0183 becomes p1 0x83 and p2 0x01.
KeyEntry EntryWithWord(uint8_t type, uint16_t word) {
    std::array<uint8_t, 2> parameter{};
    WriteLe16(parameter, 0, word);
    return {type, parameter[0], parameter[1]};
}

}  // namespace

KeyEntry EntryOfKeyCode(uint32_t value) {
    // Modifiers are tested before the general case because they are sent as a mask: 0x02A is at
    // index 1 and gives mask 0x02.
    for (std::size_t bit = 0; bit < kModifierKeys.size(); ++bit) {
        if (value == kModifierKeys[bit]) return {kEntryKeyboard, kKeyboardModifier, static_cast<uint8_t>(1u << bit)};
    }
    for (const MouseEntry& m : kMouseEntries) {
        if (value == m.keyCode) return {kEntryMouse, m.p1, m.p2};
    }
    uint8_t deviceCode = 0;
    // The range check keeps the cast from turning a larger value into some other key. Such values,
    // and codes outside the keyboard class, end up as usage 0.
    if (value <= 0xFFFF) {
        const auto [deviceClass, code] = DeviceClassOf(static_cast<uint16_t>(value));
        if (deviceClass == DeviceClass::Keyboard) deviceCode = code;
    }
    return {kEntryKeyboard, kKeyboardUsage, deviceCode};
}

namespace {

// Refines a record already set to KindDisabled from the entry the keyboard holds.
void RefineImportedRecord(KeyRecord& record, const KeyEntry& e) {
    // Whatever no case recognizes leaves the record disabled, as the caller set it.
    switch (e.type) {
        case kEntryAction:
            if (e.p1 == kActionPlayMacro) {
                record.kind = KindMacro;
                // Position 0 becomes macro id 1, which keeps imported ids clear of 0, the value
                // RepairMacroReferences treats as no macro chosen.
                record.value = e.p2 + 1u;  // macro import numbers macros by area position + 1
            } else if (e.p1 == kActionStopMacro) {
                record.kind = KindStopMacro;
            } else if (e.p1 == kActionDeviceFunction) {
                record.kind = KindFunction;
                record.value = e.p2;
            }
            break;
        case kEntryConsumer:
            // The record stores the index in MediaFunctionList, not the usage: 0x00CD is stored as
            // 1.
            if (const auto media = MediaFunctionOfUsage(ParameterWord(e))) {
                record.kind = KindMedia;
                record.value = static_cast<uint32_t>(*media);
            }
            break;
        case kEntryMouse:
            for (const MouseEntry& m : kMouseEntries) {
                if (e.p1 == m.p1 && e.p2 == m.p2) {
                    record.kind = KindKey;
                    record.value = m.keyCode;
                }
            }
            break;
        case kEntryKeyboard:
            if (e.p1 == kKeyboardUsage) {
                const uint16_t code = KeyCodeOfDeviceCode(DeviceClass::Keyboard, e.p2);
                if (code != kNoKey) {
                    record.kind = KindKey;
                    record.value = code;
                }
            } else if (e.p1 == kKeyboardModifier) {
                record.kind = KindKey;
                // A mask with several bits is reduced to its lowest one: 0x06 gives 0x02A, and the
                // other modifier is dropped.
                record.value = ModifierKeyCode(e.p2);
            }
            break;
        default: break;
    }
}

}  // namespace

KeyMatrix KeyMatrixFromBytes(std::span<const uint8_t, kKeyBlockSize> bytes) {
    KeyMatrix m;
    // Entries lie back to back, so position 2 occupies bytes 6 to 8. KeyMatrixToBytes must use the
    // same layout.
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = {bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]};
    return m;
}

std::array<uint8_t, kKeyBlockSize> KeyMatrixToBytes(const KeyMatrix& matrix) {
    std::array<uint8_t, kKeyBlockSize> bytes{};
    for (std::size_t k = 0; k < matrix.size(); ++k) {
        bytes[3 * k] = matrix[k].type;
        bytes[3 * k + 1] = matrix[k].p1;
        bytes[3 * k + 2] = matrix[k].p2;
    }
    return bytes;
}

uint16_t ModifierKeyCode(uint8_t mask) {
    for (std::size_t bit = 0; bit < kModifierKeys.size(); ++bit) {
        if (mask & (1u << bit)) return kModifierKeys[bit];
    }
    return kNoKey;
}

uint16_t KeyCodeOfEntry(const KeyEntry& e) {
    switch (e.type) {
        case kEntryMouse:
            for (const MouseEntry& m : kMouseEntries) {
                if (e.p1 == m.p1 && e.p2 == m.p2) return m.keyCode;
            }
            return kNoKey;
        case kEntryKeyboard:
            // Any p1 other than the usage marker is read as a modifier mask here.
            return e.p1 == kKeyboardUsage ? KeyCodeOfDeviceCode(DeviceClass::Keyboard, e.p2) : ModifierKeyCode(e.p2);
        case kEntryConsumer: return KeyCodeOfDeviceCode(DeviceClass::Consumer, ParameterWord(e));
        case kEntrySystem: return KeyCodeOfDeviceCode(DeviceClass::System, ParameterWord(e));
        // G keys have no device code to look up; their key codes run on from kGKeyCodeBase by p2.
        case kEntryGKey: return e.p1 == kGKeyOwnFunction ? static_cast<uint16_t>(kGKeyCodeBase + e.p2) : kNoKey;
        default: return kNoKey;
    }
}

KeyEntry EntryOfRecord(const KeyRecord& record, const KeyEntry& defaultEntry, int macroPosition) {
    switch (record.kind) {
        case KindDisabled:
        // A text record shares the empty entry of a disabled key, so the keyboard itself sends
        // nothing for it.
        case KindText: return {};
        case KindKey: return EntryOfKeyCode(record.value);
        // The entry has one byte for the macro, so positions above 255 do not fit.
        case KindMacro: return {kEntryAction, kActionPlayMacro, static_cast<uint8_t>(macroPosition)};
        case KindStopMacro: return {kEntryAction, kActionStopMacro, 0};
        case KindMedia:
            // Value 1 passes and sends usage 0x00CD as bytes 0xCD, 0x00; 18 is past the end of the
            // list and leaves the default entry.
            if (record.value < MediaFunctionList.size()) {
                return EntryWithWord(kEntryConsumer, MediaFunctionList[record.value].usage);
            }
            return defaultEntry;  // no such media function: leave the key as it is
        case KindFunction: return {kEntryAction, kActionDeviceFunction, static_cast<uint8_t>(record.value)};
        default: return defaultEntry;  // default, program launch, and kinds that do not occur
    }
}

void ImportKeyBlock(std::span<KeyRecord, kRecordsPerBlock> block, std::span<const uint8_t, kKeyBlockSize> read,
                    const KeyMatrix& defaultMatrix) {
    // Positions equal to their default are skipped below, so without this reset their records
    // would keep older assignments.
    ResetProfileBlock(block);
    const KeyMatrix entries = KeyMatrixFromBytes(read);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (entries[k] == defaultMatrix[k]) continue;
        const int index = RecordIndexOf(KeyCodeOfEntry(defaultMatrix[k]));
        // Index 0 is taken as no record for this position, so the difference is ignored.
        if (index == 0) continue;
        KeyRecord& record = block[static_cast<std::size_t>(index)];
        // Disabled is the starting point because the entry differs from the default;
        // RefineImportedRecord replaces it when it knows the entry.
        record.kind = KindDisabled;
        RefineImportedRecord(record, entries[k]);
    }
}

}  // namespace tessel
