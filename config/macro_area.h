// The keyboard's macro area: a header, an offset table and one compact block per macro, with or without the
// macro names. Built from the applied snapshot's macros for a download, imported when a configuration is built
// from the keyboard's contents.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/text_source.h"
#include "config/config_locks.h"
#include "config/configuration_image.h"
#include "device/report_transport.h"

namespace tessel {

inline constexpr uint16_t kMacroAreaMagic = 0x55AA;
inline constexpr std::size_t kMacroAreaHeaderSize = 16;
inline constexpr std::size_t kMacroBlockHeaderSize = 4;
inline constexpr std::size_t kMacroAreaStepSize = 4;
inline constexpr uint32_t kMacroAreaMaxSize = 0xFFFF;  // sizes and offsets are 16-bit

struct MacroAreaSize {
    uint32_t withNames = 0;
    uint32_t withoutNames = 0;
};

// The two sizes of the area for these macros.
MacroAreaSize MacroAreaSizes(std::span<const MacroRecord> macros);
// The same over the applied snapshot's macros, under AppliedConfigLock.
MacroAreaSize MacroAreaSizes(ConfigSets& sets);

// Fills buffer with the area (the header states buffer.size() as the area's size). False, with nothing
// written, when the buffer is smaller than the area or larger than 16-bit sizes can state.
bool BuildMacroArea(std::span<const MacroRecord> macros, std::span<uint8_t> buffer, bool withNames);
// The same over the applied snapshot's macros, under AppliedConfigLock.
bool BuildMacroArea(ConfigSets& sets, std::span<uint8_t> buffer, bool withNames);

// The 4-byte form of one step.
std::array<uint8_t, kMacroAreaStepSize> EncodeMacroStep(const MacroStep& step);
MacroStep DecodeMacroStep(std::span<const uint8_t, kMacroAreaStepSize> bytes);

// Replaces destination with the macros of an area read from the keyboard and returns their number. An area
// without the magic holds no macros. Ids are position + 1; a macro without a name is named with the text of
// "MACRO_NEW_PREFIX" and its number. Whatever lies outside the area is not read: a block cut short keeps the
// steps and name characters that are inside.
int ImportMacroArea(std::vector<MacroRecord>& destination, std::span<const uint8_t> area, const TextSource& texts);

// Reads the keyboard's macro area: 16 bytes first; without the magic the area is left empty (no macros), else
// the size the header gives is read. Returns the device result (1 = done).
int ReadMacroAreaFromKeyboard(DeviceLink& link, std::vector<uint8_t>& area);

}  // namespace tessel
