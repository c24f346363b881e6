// The rules of the macro editor that need no window: new macro ids and names, the limits of typed play counts,
// delays and names, and where a recorded step goes in the step list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_source.h"
#include "config/configuration_image.h"
#include "config/macro_recorder.h"

namespace tessel {

inline constexpr int kMinPlayCount = 1;
inline constexpr int kMaxPlayCount = 255;
inline constexpr uint32_t kMaxTypedDelay = 40000;  // milliseconds a typed delay may have
inline constexpr uint32_t kDelayStep = 10;         // typed delays are kept in steps of 10 ms
inline constexpr uint32_t kUnmeasuredDelay = 50;   // recorded delay while the record-delay option is off
// A measured pause is held to what a typed one may be: a step's delay field on the keyboard holds 40 950 ms at
// most and a longer one would wrap there.
inline constexpr uint32_t kMaxRecordedDelay = kMaxTypedDelay;
inline constexpr uint16_t kNoFreeMacroId = 0;

// The lowest id of 1..100 that no macro in the list uses; kNoFreeMacroId when all are used.
uint16_t LowestFreeMacroId(std::span<const MacroRecord> macros);

// A decimal number read from typed text as the edit boxes read it: leading blanks, an optional sign, then
// digits up to the first other character; no digits read as 0; values beyond the int range are held at its ends.
int ParseTypedNumber(std::string_view text);

// A typed play count held to 1..255.
int ClampPlayCount(int typed);

// A typed delay: above 40 000 ms it is refused (tooLong) and 40 000 is used; then it is rounded down to a
// multiple of 10. A negative number gives 0.
struct TypedDelay {
    uint32_t delay = 0;
    bool tooLong = false;
};
TypedDelay DelayFromTyped(int typed);
// The message shown for a refused delay ("MACRO_ACTION_ERR_DELAY_MAX" with 40000).
std::string DelayTooLongMessage(const TextSource& texts);
// The message shown when the list already holds 100 macros ("MACRO_ERR_MAX" with 100).
std::string TooManyMacrosMessage(const TextSource& texts);

// A typed macro name cut to the 249 characters the record holds, never between the two halves of a UTF-16
// surrogate pair.
std::u16string CutMacroName(std::u16string_view name);

// A new macro as the editor creates it: the name (cut as above), play count 1, marked new, no steps.
MacroRecord MakeNewMacro(std::u16string_view name, uint16_t macroId);

// The name of the next new macro: prefix + counter in decimal, after incrementing the counter (reset to 0 first
// when the list is empty), skipping every candidate that an entry's name begins with (ignoring ASCII case).
std::u16string NextNewMacroName(std::span<const MacroRecord> macros, int& counter, std::u16string_view prefix);

// The new-macro button: nothing when the list already holds 100 macros; else a new macro with the next name
// and the lowest free id.
std::optional<MacroRecord> CreateNextMacro(std::span<const MacroRecord> macros, int& counter,
                                           std::u16string_view prefix);

// The delay a recorded step keeps: the measured one (held to 40 000 ms) with the record-delay option on, else 50 ms.
uint32_t RecordedDelay(uint32_t measured, bool recordDelayOption);

// Inserts a recorded step after the selected row (at the end when selectedRow is -1 or outside the list): the row
// before the new one takes the step's delay as its pause, and the new row takes the pause that row had (row 0
// gets 0). Returns the new row, which becomes the selection; -1 when the list already holds 2 000 steps and the
// step is dropped.
int InsertRecordedStep(std::vector<MacroStep>& steps, int selectedRow, const RecordedStep& step);

// Moves a row, with its own delay, to another position. Returns the row's new position; nothing moves when
// either position is outside the list (then from is returned).
int MoveStep(std::vector<MacroStep>& steps, int from, int to);

}  // namespace tessel
