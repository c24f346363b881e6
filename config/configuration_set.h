// A configuration set: the image, the macros, and the strings some key records carry. The working set keeps
// the strings in the key-path table (one entry per key record); the applied snapshot keeps them packed in one
// string area as a file does.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_image.h"

namespace tessel {

// The string of one key record (program path or text block).
struct KeyPath {
    std::u16string text;
    uint32_t length = 0;  // bytes including the terminator; 0 = no string
};

struct ConfigurationSet {
    std::unique_ptr<ConfigImage> image;                                     // null when released
    std::vector<MacroRecord> macros;                                        // in list order, at most kMaxMacros
    std::vector<KeyPath> keyPaths = std::vector<KeyPath>(kKeyRecordTotal);  // entry = block x 512 + record
    uint64_t keyPathTotal = 0;        // sum of the key paths' lengths (working set) or area size (snapshot)
    std::vector<uint8_t> stringArea;  // applied snapshot only: the packed strings

    uint16_t MacroCount() const { return static_cast<uint16_t>(macros.size()); }
};

// Releases every key-path string, zeroes all entries and the total.
void FreeKeyPaths(ConfigurationSet& set);
// Releases the macros (count becomes 0).
void FreeMacros(ConfigurationSet& set);
// Releases the image.
void FreeImage(ConfigurationSet& set);

// Gives key record `index` (0..2047) a string, or takes it away (nullopt-like: ClearKeyPath), keeping the total.
void SetKeyPath(ConfigurationSet& set, int index, std::u16string_view text);
void ClearKeyPath(ConfigurationSet& set, int index);

// Position of the first macro with this id; 0 when none matches or the list is empty.
int FindMacroIndex(std::span<const MacroRecord> macros, uint16_t macroId);
// Id of the macro at a position; 0 for a position outside the list.
uint16_t MacroIdAt(std::span<const MacroRecord> macros, int position);
// The macro with this id, or nullptr.
const MacroRecord* FindMacroById(std::span<const MacroRecord> macros, uint16_t macroId);

// Whether the set's macros and strings fit the 32-bit sizes of a file's header (and so a file or snapshot
// can hold every string).
bool FitsImageHeader(const ConfigurationSet& set);

// Kinds whose records carry a key-path string.
bool CarriesString(uint16_t kind);

// Packs the key paths into an area of areaSize bytes as a file stores them: in record order, each string of a
// record of kind 3 or 6 that still fits goes at the running offset, and its record's value becomes that offset.
// Strings of records of other kinds are skipped, leaving slack at the end.
std::vector<uint8_t> PackKeyPaths(std::span<KeyRecord, kKeyRecordTotal> keyTable, std::span<const KeyPath> keyPaths,
                                  uint32_t areaSize);

}  // namespace tessel
