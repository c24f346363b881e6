/*
 * Maintains the strings and macros of a configuration set and packs the strings into the form a
 * file stores. SetKeyPath and ClearKeyPath keep keyPathTotal equal to the sum of the entry
 * lengths, and that total later becomes the size of the packed area. Changing an entry without
 * them would make the area too small or too large.
 */
#include "config/configuration_set.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessel {

void FreeKeyPaths(ConfigurationSet& set) {
    set.keyPaths.resize(kKeyRecordTotal);
    for (KeyPath& entry : set.keyPaths) {
        if (entry.length != 0 || !entry.text.empty()) entry = KeyPath{};
    }
    set.keyPathTotal = 0;
}

void FreeMacros(ConfigurationSet& set) {
    set.macros.clear();
    // clear alone keeps the capacity, and each record takes 16512 bytes.
    set.macros.shrink_to_fit();
}

void FreeImage(ConfigurationSet& set) { set.image.reset(); }

void SetKeyPath(ConfigurationSet& set, int index, std::u16string_view text) {
    // Takes the old string's length off the total first; otherwise replacing a string would count
    // both.
    ClearKeyPath(set, index);
    KeyPath& entry = set.keyPaths.at(static_cast<std::size_t>(index));
    entry.text.assign(text);
    // "ab" counts (2 + 1) x 2 = 6 bytes; an empty text still counts 2, which sets it apart from no
    // string.
    entry.length = static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t));
    set.keyPathTotal += entry.length;
}

void ClearKeyPath(ConfigurationSet& set, int index) {
    KeyPath& entry = set.keyPaths.at(static_cast<std::size_t>(index));
    set.keyPathTotal -= entry.length;
    entry = KeyPath{};
}

int FindMacroIndex(std::span<const MacroRecord> macros, uint16_t macroId) {
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].macroId == macroId) return static_cast<int>(i);
    }
    // 0 is also the first macro's position; FindMacroById tells a missing id apart.
    return 0;
}

uint16_t MacroIdAt(std::span<const MacroRecord> macros, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= macros.size()) return 0;
    return macros[static_cast<std::size_t>(position)].macroId;
}

const MacroRecord* FindMacroById(std::span<const MacroRecord> macros, uint16_t macroId) {
    for (const MacroRecord& m : macros) {
        if (m.macroId == macroId) return &m;
    }
    return nullptr;
}

bool FitsImageHeader(const ConfigurationSet& set) {
    return ImageTotalSize(set.MacroCount(), set.keyPathTotal) <= std::numeric_limits<uint32_t>::max();
}

bool CarriesString(uint16_t kind) { return kind == KindProgram || kind == KindText; }

std::vector<uint8_t> PackKeyPaths(std::span<KeyRecord, kKeyRecordTotal> keyTable, std::span<const KeyPath> keyPaths,
                                  uint32_t areaSize) {
    std::vector<uint8_t> area(areaSize, 0);
    uint64_t offset = 0;
    const std::size_t entries = std::min<std::size_t>(keyPaths.size(), keyTable.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const KeyPath& path = keyPaths[i];
        // A skipped string does not advance the offset. With strings of 6, 8 and 4 bytes where the
        // second record's kind carries none, the third lands at 6 and the last 8 of 18 bytes stay
        // zero.
        if (path.length == 0 || offset + path.length > areaSize || !CarriesString(keyTable[i].kind)) continue;
        // Keeps characters on even offsets, matching the rounding done when a file is loaded.
        const uint64_t at = offset & ~uint64_t{1};
        const std::size_t bytes = std::min<std::size_t>(path.length, path.text.size() * sizeof(char16_t));
        std::memcpy(area.data() + at, path.text.data(), bytes);  // the terminator is already zero
        keyTable[i].value = static_cast<uint32_t>(at);
        offset += path.length;
    }
    return area;
}

}  // namespace tessel
