// What the key editor's Apply writes into the working configuration: the macro list of the dialog, with the
// key records that referred to macros deleted in the dialog reset, and the edited key's record.
#pragma once

#include <cstdint>
#include <span>

#include "config/config_locks.h"
#include "config/configuration_image.h"
#include "config/key_mark_sink.h"

namespace tessel {

// Under WorkingConfigLock, for every key record of the four blocks with kind macro: value 0 with a non-empty
// list takes the id of the list's first macro; a value that no macro of the list has, or whose macro is marked
// new (a new macro that reused a deleted macro's id), is reset to kind default, and when the record lies in the
// active profile's block the key button showing it loses its assigned mark (G keys by gKeyBankB). Each change
// sets the pending-changes flag. Returns the number of records changed.
int RepairMacroReferences(ConfigSets& sets, std::span<const MacroRecord> dialogMacros, int activeProfile,
                          bool gKeyBankB, KeyMarkSink& sink);

// Under WorkingConfigLock, replaces the working macros by the dialog's list, each copy with its new mark cleared.
void ReplaceWorkingMacros(ConfigSets& sets, std::span<const MacroRecord> dialogMacros);

// Apply steps for the macros: RepairMacroReferences, then ReplaceWorkingMacros.
int ApplyMacroList(ConfigSets& sets, std::span<const MacroRecord> dialogMacros, int activeProfile, bool gKeyBankB,
                   KeyMarkSink& sink);

// What the dialog holds when Apply builds the edited record.
struct KeyEditState {
    int recordIndex = 0;  // record of the edited key in a profile block
    KeyRecord opened;     // the record as it was when the dialog opened
    uint16_t kind = KindDefault;
    bool keyboardMode = true;  // single-key page: KB (a key) rather than MOU (a mouse action)
    uint16_t capturedKey = 0;
    int mouseEntry = 0;     // 0..4, MouseActions order
    int currentMacro = -1;  // position of the shown macro in the dialog's list
    int playCount = 1;      // typed play count
    uint32_t mediaSelection = 0;
    uint32_t functionSelection = 0;
};

// The kind, aux and value Apply gives the edited record. A captured key of 0, or the edited key itself, gives
// kind default; a macro assignment with an empty list gives kind default. A kind the dialog has no page for
// (disabled, program, stop macro, text) keeps the opened record's aux and value.
KeyRecord BuildEditedRecord(const KeyEditState& state, std::span<const MacroRecord> dialogMacros);

// Under WorkingConfigLock: writes kind, aux and value into the record of the active profile's block, keeping its
// other fields, and releases the record's key-path string unless the new kind carries one (a program or text
// assignment the dialog left alone). False, with nothing written, when the profile is unknown
// (-1), the record index lies outside a block, or there is no working image.
bool WriteEditedRecord(ConfigSets& sets, int activeProfile, int recordIndex, const KeyRecord& record);

}  // namespace tessel
