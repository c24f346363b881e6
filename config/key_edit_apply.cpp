/*
 * Carries the key editor's result into the working configuration. ApplyMacroList first repairs key
 * records against the dialog's macros, then swaps the list in. BuildEditedRecord turns the dialog
 * state into a record without touching shared data, and WriteEditedRecord stores that record. The
 * functions that access WorkingConfig take WorkingConfigLock themselves, so ApplyMacroList holds
 * it twice in turn and not across both steps.
 */
#include "config/key_edit_apply.h"

#include <vector>

#include "config/configuration_set.h"
#include "config/key_button_map.h"
#include "config/key_codes.h"
#include "config/key_functions.h"
#include "config/macro_editing.h"

namespace tessel {

namespace {

// The limit is the number of blocks in the image; -1, the unknown profile, fails the lower bound.
bool IsKnownProfile(int profile) { return profile >= 0 && profile < kProfileBlockCount; }

bool IsGKeyRecord(int recordIndex) {
    return recordIndex >= kGKeyRecordFirst && recordIndex < kGKeyRecordFirst + kGKeySlotCount;
}

// The buttons of the main window that show this record of the active profile's block.
std::vector<int> ButtonsShowingRecord(int recordIndex, bool gKeyBankB) {
    // A list, because nothing here requires that a record has exactly one button. It stays empty
    // when no button shows the record.
    std::vector<int> controls;
    for (const KeyButton& key : KeyButtonMap) {
        if (key.recordIndex == recordIndex) controls.push_back(key.controlId);
    }
    for (int n = 0; n < static_cast<int>(kGKeyButtonCount); ++n) {
        // The bank decides which record a G button stands for, so the same button can match a
        // different record after a bank switch.
        if (GKeyRecord(n, gKeyBankB) == recordIndex)
            controls.push_back(GKeyButtons[static_cast<std::size_t>(n)].controlId);
    }
    return controls;
}

// One record's repair; true when it changed.
bool RepairRecord(KeyRecord& record, std::span<const MacroRecord> macros) {
    if (record.kind != KindMacro) return false;
    // Value 0 means no macro chosen yet, and it takes the first macro even if that one is new.
    // With an empty list, 0 goes on to the lookup, finds nothing and the record is reset.
    if (record.value == 0 && !macros.empty()) {
        record.value = macros.front().macroId;
        return true;
    }
    // A value above 16 bits counts as not found. Without the check, 0x10005 would be cut to 5 and
    // match an unrelated macro.
    const MacroRecord* macro =
        record.value <= UINT16_MAX ? FindMacroById(macros, static_cast<uint16_t>(record.value)) : nullptr;
    if (macro != nullptr && macro->isNew != 1) return false;
    // Only the kind is reset; aux and value keep their contents.
    record.kind = KindDefault;
    return true;
}

}  // namespace

int RepairMacroReferences(ConfigSets& sets, std::span<const MacroRecord> dialogMacros, int activeProfile,
                          bool gKeyBankB, KeyMarkSink& sink) {
    int changed = 0;
    // Buttons are collected under the lock and reported after it is released, so the sink is not
    // called while the lock is held.
    std::vector<int> unmarked;
    {
        const ConfigLock lock(sets.WorkingConfigLock);
        ConfigImage* image = sets.WorkingConfig.image.get();
        if (image == nullptr) return 0;
        for (int block = 0; block < kProfileBlockCount; ++block) {
            for (int r = 0; r < kRecordsPerBlock; ++r) {
                KeyRecord& record = image->Record(block, r);
                if (!RepairRecord(record, dialogMacros)) continue;
                ++changed;
                // A record that merely received the first macro's id is still a macro assignment
                // and keeps its mark; the kind tells the two repairs apart. An activeProfile of -1
                // matches no block, so records are repaired but no button is updated.
                if (block == activeProfile && record.kind == KindDefault) {
                    const std::vector<int> controls = ButtonsShowingRecord(r, gKeyBankB);
                    unmarked.insert(unmarked.end(), controls.begin(), controls.end());
                }
            }
        }
    }
    for (const int control : unmarked) {
        sink.SetMarked(control, false);
        sink.SetAssignment(control, KeyRecord{}, {});
    }
    if (changed > 0) sink.SetChangesPending(true);
    return changed;
}

void ReplaceWorkingMacros(ConfigSets& sets, std::span<const MacroRecord> dialogMacros) {
    // The copy is prepared before locking, and the caller's list keeps its new marks.
    std::vector<MacroRecord> macros(dialogMacros.begin(), dialogMacros.end());
    for (MacroRecord& macro : macros) macro.isNew = 0;
    const ConfigLock lock(sets.WorkingConfigLock);
    sets.WorkingConfig.macros = std::move(macros);
}

int ApplyMacroList(ConfigSets& sets, std::span<const MacroRecord> dialogMacros, int activeProfile, bool gKeyBankB,
                   KeyMarkSink& sink) {
    // Repairing first resets records of deleted macros before those macros leave the working list.
    // The repair needs the dialog's new marks, which the stored copies no longer have.
    const int changed = RepairMacroReferences(sets, dialogMacros, activeProfile, gKeyBankB, sink);
    ReplaceWorkingMacros(sets, dialogMacros);
    return changed;
}

KeyRecord BuildEditedRecord(const KeyEditState& state, std::span<const MacroRecord> dialogMacros) {
    // Starting from the opened record preserves the fields that Apply does not edit.
    KeyRecord record = state.opened;
    record.kind = state.kind;
    record.aux = IsGKeyRecord(state.recordIndex) ? GKeyIdentity(state.recordIndex - kGKeyRecordFirst) : 0;
    record.value = 0;
    switch (state.kind) {
        case KindKey:
            if (!state.keyboardMode) {
                if (state.mouseEntry >= 0 && state.mouseEntry < static_cast<int>(MouseActions.size())) {
                    // The stored value is the action's key code, not its position: entry 3 stores
                    // 0x161.
                    record.value = MouseActions[static_cast<std::size_t>(state.mouseEntry)].keyCode;
                } else {
                    record.kind = KindDefault;
                }
            } else if (state.capturedKey == kNoKey || RecordIndexOf(state.capturedKey) == state.recordIndex) {
                // Comparing record indexes rather than codes catches a key assigned to itself,
                // which is the same as no assignment.
                record.kind = KindDefault;
            } else {
                record.value = state.capturedKey;
            }
            break;
        case KindMacro:
            if (dialogMacros.empty()) {
                record.kind = KindDefault;
            } else {
                record.value = MacroIdAt(dialogMacros, state.currentMacro);
                // For a macro, aux holds the play count and replaces the G key identity set above.
                record.aux = static_cast<uint16_t>(ClampPlayCount(state.playCount));
            }
            break;
        case KindMedia: record.value = state.mediaSelection; break;
        case KindFunction: record.value = state.functionSelection; break;
        case KindDefault: break;
        default:
            // No page edits this kind: the record stays as it was.
            record.aux = state.opened.aux;
            // Aux and value were overwritten before the switch, so both have to be restored from
            // the opened record.
            record.value = state.opened.value;
            break;
    }
    return record;
}

bool WriteEditedRecord(ConfigSets& sets, int activeProfile, int recordIndex, const KeyRecord& record) {
    if (!IsKnownProfile(activeProfile) || recordIndex < 0 || recordIndex >= kRecordsPerBlock) return false;
    const ConfigLock lock(sets.WorkingConfigLock);
    ConfigImage* image = sets.WorkingConfig.image.get();
    if (image == nullptr) return false;
    // ClearKeyPath takes an index across the whole image: record 5 of profile 1 is
    // kRecordsPerBlock + 5.
    if (!CarriesString(record.kind)) ClearKeyPath(sets.WorkingConfig, activeProfile * kRecordsPerBlock + recordIndex);
    // Copying field by field leaves the stored record's other fields alone; assigning the whole
    // record would overwrite them.
    KeyRecord& stored = image->Record(activeProfile, recordIndex);
    stored.kind = record.kind;
    stored.aux = record.aux;
    stored.value = record.value;
    return true;
}

}  // namespace tessel
