/*
 * Converts macro records to the keyboard's flat little-endian area and back. A build sizes the
 * area first, then writes the header, the offset table and the blocks in list order; an import
 * follows the offsets and clips each count to the bytes present. The overloads taking ConfigSets
 * hold the lock for one call only, so the macros can change between asking for a size and
 * building, and the build therefore measures again. Bytes fetched from the device stay raw until
 * ImportMacroArea decodes them.
 */
#include "config/macro_area.h"

#include <algorithm>
#include <string>

#include "abi/byte_order.h"
#include "config/key_codes.h"
#include "config/key_entry.h"
#include "config/utf16_text.h"
#include "device/command_set.h"

namespace tessel {

namespace {

// A step's 16-bit word holds the delay in 10 ms units in bits 0 to 11, the device class in bits 12
// to 14 and the press flag in bit 15. A press of class 2 with a 250 ms delay is 0x0019 | 0x2000 |
// 0x8000 = 0xA019.
constexpr uint16_t kDelayUnitMs = 10;
constexpr uint16_t kDelayMask = 0x0FFF;
constexpr int kClassShift = 12;
constexpr uint16_t kClassMask = 0x7;
constexpr uint16_t kPressBit = 0x8000;

// Header and block field offsets.
constexpr std::size_t kAreaMagicAt = 0;
constexpr std::size_t kAreaSizeAt = 2;
constexpr std::size_t kAreaCountAt = 4;
constexpr std::size_t kAreaNamesAt = 6;
constexpr std::size_t kBlockStepCountAt = 0;
constexpr std::size_t kBlockPlayCountAt = 2;
constexpr std::size_t kBlockNameLengthAt = 3;

// Must count exactly what BuildMacroArea writes, since that relies on this total for its bounds.
// With 3 steps and a 5-unit name a block takes 4 + 12 + 10 = 26 bytes, or 16 without names.
uint32_t BlockSize(const MacroRecord& m, bool withNames) {
    const uint32_t steps = static_cast<uint32_t>(MacroStepCount(m));
    const uint32_t name = withNames ? static_cast<uint32_t>(MacroNameLength(m)) * 2 : 0;
    return static_cast<uint32_t>(kMacroBlockHeaderSize) + static_cast<uint32_t>(kMacroAreaStepSize) * steps + name;
}

// The parameter bytes of a step: what the key's entry would carry, by the key's device class.
std::pair<uint8_t, uint8_t> StepParameter(DeviceClass deviceClass, uint8_t deviceCode, uint16_t keyCode) {
    switch (deviceClass) {
        case DeviceClass::Keyboard:
        case DeviceClass::Mouse: {
            const KeyEntry e = EntryOfKeyCode(keyCode);
            const uint8_t wanted = deviceClass == DeviceClass::Keyboard ? kEntryKeyboard : kEntryMouse;
            // An entry of another type has parameters with another meaning, so zeros are stored
            // instead.
            return e.type == wanted ? std::pair{e.p1, e.p2} : std::pair<uint8_t, uint8_t>{0, 0};
        }
        case DeviceClass::System: return {deviceCode, 0};
        default: return {0, 0};
    }
}

std::u16string DefaultMacroName(const TextSource& texts, int number) {
    return Utf8ToUtf16(texts.Text("MACRO_NEW_PREFIX") + std::to_string(number));
}

// Imports the block at `at`, reading only bytes inside the area.
void ImportBlock(MacroRecord& m, std::span<const uint8_t> area, std::size_t at) {
    // A block whose header does not fit leaves the record's play count, steps and name untouched;
    // the caller still gives it an id and a name.
    if (at + kMacroBlockHeaderSize > area.size()) return;
    m.playCount = area[at + kBlockPlayCountAt];
    const std::size_t stepsAt = at + kMacroBlockHeaderSize;
    // Cannot underflow after the check above. In a 30-byte area with a block at 18, steps start at
    // 22 and (30 - 22) / 4 = 2 fit, even if the block states 5.
    const std::size_t stepsInside = (area.size() - stepsAt) / kMacroAreaStepSize;
    const std::size_t steps =
        std::min<std::size_t>({ReadLe16(area, at + kBlockStepCountAt), kMaxMacroSteps, stepsInside});
    for (std::size_t j = 0; j < steps; ++j) {
        m.steps[j] = DecodeMacroStep(area.subspan(stepsAt + j * kMacroAreaStepSize).first<kMacroAreaStepSize>());
    }
    m.stepCount = static_cast<uint16_t>(steps);
    const std::size_t nameAt = stepsAt + steps * kMacroAreaStepSize;
    // Half a character at the end of the area is dropped by the division.
    const std::size_t nameInside = nameAt <= area.size() ? (area.size() - nameAt) / 2 : 0;
    const std::size_t nameLength = std::min<std::size_t>({area[at + kBlockNameLengthAt], nameInside});
    std::u16string name;
    for (std::size_t c = 0; c < nameLength; ++c) name += static_cast<char16_t>(ReadLe16(area, nameAt + 2 * c));
    SetMacroName(m, name);
}

}  // namespace

MacroAreaSize MacroAreaSizes(std::span<const MacroRecord> macros) {
    MacroAreaSize size;
    // Each macro costs a 2-byte offset besides its block, so an empty list still needs the 16
    // header bytes.
    size.withoutNames = static_cast<uint32_t>(kMacroAreaHeaderSize + 2 * macros.size());
    size.withNames = size.withoutNames;
    for (const MacroRecord& m : macros) {
        size.withoutNames += BlockSize(m, false);
        size.withNames += BlockSize(m, true);
    }
    return size;
}

MacroAreaSize MacroAreaSizes(ConfigSets& sets) {
    const ConfigLock lock(sets.AppliedConfigLock);
    return MacroAreaSizes(sets.AppliedConfig.macros);
}

std::array<uint8_t, kMacroAreaStepSize> EncodeMacroStep(const MacroStep& step) {
    const auto [deviceClass, deviceCode] = DeviceClassOf(step.keyCode);
    // Delays lose their last digit here: 57 ms is stored as 5 and decodes to 50. The mask keeps a
    // large delay from spilling into the class bits.
    uint16_t word = static_cast<uint16_t>(((step.delay / kDelayUnitMs) & kDelayMask) |
                                          (static_cast<uint16_t>(deviceClass) << kClassShift));
    // Any action other than a release is stored as a press, so decoding yields one of the two.
    if (step.action != kActionRelease) word |= kPressBit;
    const auto [b2, b3] = StepParameter(deviceClass, deviceCode, step.keyCode);
    std::array<uint8_t, kMacroAreaStepSize> bytes{0, 0, b2, b3};
    WriteLe16(bytes, 0, word);
    return bytes;
}

MacroStep DecodeMacroStep(std::span<const uint8_t, kMacroAreaStepSize> bytes) {
    const uint16_t word = ReadLe16(bytes, 0);
    MacroStep step;
    step.delay = static_cast<uint32_t>(word & kDelayMask) * kDelayUnitMs;
    step.action = (word & kPressBit) ? kActionPress : kActionRelease;
    // The class bits are used directly as the entry's type, which together with the two parameter
    // bytes leads back to the key code.
    const auto type = static_cast<uint8_t>((word >> kClassShift) & kClassMask);
    step.keyCode = KeyCodeOfEntry(KeyEntry{type, bytes[2], bytes[3]});
    return step;
}

bool BuildMacroArea(std::span<const MacroRecord> macros, std::span<uint8_t> buffer, bool withNames) {
    const MacroAreaSize sizes = MacroAreaSizes(macros);
    const uint32_t needed = withNames ? sizes.withNames : sizes.withoutNames;
    // Checked before the first write. The upper limit also ensures that every offset fits its
    // 16-bit table slot, because blocks start inside the buffer.
    if (buffer.size() < needed || buffer.size() > kMacroAreaMaxSize) return false;

    // Header bytes 8 to 15 and any space after the last block are not written below, so they stay
    // zero.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    WriteLe16(buffer, kAreaMagicAt, kMacroAreaMagic);
    WriteLe16(buffer, kAreaSizeAt, static_cast<uint16_t>(buffer.size()));
    WriteLe16(buffer, kAreaCountAt, static_cast<uint16_t>(macros.size()));
    WriteLe16(buffer, kAreaNamesAt, withNames ? 1 : 0);
    // Blocks start right behind the table, for 3 macros at 16 + 6 = 22.
    std::size_t next = kMacroAreaHeaderSize + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& m = macros[i];
        const int steps = MacroStepCount(m);
        // Zero here both skips the characters and states an empty name in the block, so a later
        // import falls back to the default name.
        const int nameLength = withNames ? MacroNameLength(m) : 0;
        // Has to be stored before next moves past the block header.
        WriteLe16(buffer, kMacroAreaHeaderSize + 2 * i, static_cast<uint16_t>(next));
        WriteLe16(buffer, next + kBlockStepCountAt, static_cast<uint16_t>(steps));
        buffer[next + kBlockPlayCountAt] = m.playCount;
        buffer[next + kBlockNameLengthAt] = static_cast<uint8_t>(nameLength);
        next += kMacroBlockHeaderSize;
        for (int j = 0; j < steps; ++j) {
            const auto bytes = EncodeMacroStep(m.steps[j]);
            std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(next));
            next += kMacroAreaStepSize;
        }
        for (int c = 0; c < nameLength; ++c) {
            WriteLe16(buffer, next, static_cast<uint16_t>(m.name[c]));
            next += 2;
        }
    }
    return true;
}

bool BuildMacroArea(ConfigSets& sets, std::span<uint8_t> buffer, bool withNames) {
    const ConfigLock lock(sets.AppliedConfigLock);
    return BuildMacroArea(sets.AppliedConfig.macros, buffer, withNames);
}

int ImportMacroArea(std::vector<MacroRecord>& destination, std::span<const uint8_t> area, const TextSource& texts) {
    // Cleared before the checks, so a rejected area does not leave the previous macros behind.
    destination.clear();
    if (area.size() < kMacroAreaHeaderSize || ReadLe16(area, kAreaMagicAt) != kMacroAreaMagic) return 0;
    const std::size_t offsetsInside = (area.size() - kMacroAreaHeaderSize) / 2;
    // The third bound keeps the table reads below inside an area that states more macros than it
    // has offsets for.
    const std::size_t count = std::min<std::size_t>({ReadLe16(area, kAreaCountAt), kMaxMacros, offsetsInside});
    destination.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        MacroRecord& m = destination[i];
        m.macroId = static_cast<uint16_t>(i + 1);
        ImportBlock(m, area, ReadLe16(area, kMacroAreaHeaderSize + 2 * i));
        // Tested after the import, so it also covers a name lost because the block was cut short.
        if (MacroNameLength(m) == 0) SetMacroName(m, DefaultMacroName(texts, static_cast<int>(i + 1)));
    }
    return static_cast<int>(count);
}

int ReadMacroAreaFromKeyboard(DeviceLink& link, std::vector<uint8_t>& area) {
    area.assign(kMacroAreaHeaderSize, 0);
    int result = ReadMacroArea(link, area);
    if (result != kResultDone || ReadLe16(area, kAreaMagicAt) != kMacroAreaMagic) {
        area.clear();
        // With a done result and no magic, the caller gets success and an empty area, so the
        // result alone does not tell whether macros exist.
        return result;
    }
    // A stated size below 16 is raised to the header size, so the import can still read a full
    // header. The second read starts over and fetches the header again.
    const std::size_t total = std::max<std::size_t>(ReadLe16(area, kAreaSizeAt), kMacroAreaHeaderSize);
    area.assign(total, 0);
    result = ReadMacroArea(link, area);
    // Partly read data is dropped so that it cannot be imported as a complete area.
    if (result != kResultDone) area.clear();
    return result;
}

}  // namespace tessel
