/*
 * Keeps the main window's key buttons in step with the working configuration and answers whether a
 * macro may be deleted. The refresh functions walk the G keys and the mapped keys of one profile,
 * and ShowButton passes each record to the sink as mark, assignment and tooltip. KeyTooltipText
 * composes the text from the key's name and, for a changed key, what it now does. ResetProfileKeys
 * writes default records and updates the buttons itself. The configuration is read and written
 * under WorkingConfigLock, and the sink's button calls in these loops are made while it is held.
 */
#include "config/key_tooltips.h"

#include "config/key_button_map.h"
#include "config/key_codes.h"
#include "config/key_functions.h"
#include "config/utf16_text.h"
#include "device/device_constants.h"

namespace tessel {

namespace {

// The limit is kProfileCount, not the image's block count used in key_edit_apply.cpp.
bool ValidProfile(int profile) { return profile >= 0 && profile < kProfileCount; }

// G keys are counted from 0 but named from 1, so index 0 is G1.
std::string GKeyName(int gKey) { return "G" + std::to_string(gKey + 1); }

std::string AssignmentDetail(const KeyRecord& record, std::span<const MacroRecord> macros, const TextSource& texts) {
    // Every case with a detail appends the closing parenthesis but no opening one, which therefore
    // has to come from the language texts. A value that names nothing leaves the name empty and
    // keeps the rest of the text.
    switch (record.kind) {
        case KindKey:
            return texts.Text("KEY_PROMPT_SINGLE") +
                   (record.value <= 0xFFFF ? KeyDisplayName(static_cast<uint16_t>(record.value), texts) : "") + ")";
        case KindMacro: {
            // Values above 16 bits skip the lookup, since the cast could make them match another
            // macro's id.
            const MacroRecord* m =
                record.value <= 0xFFFF ? FindMacroById(macros, static_cast<uint16_t>(record.value)) : nullptr;
            return texts.Text("KEY_PROMPT_MACRO") + (m ? Utf16ToUtf8(MacroName(*m)) : "") + ")";
        }
        case KindMedia:
            return texts.Text("KEY_PROMPT_MEDIA") +
                   (record.value < MediaFunctionList.size()
                        ? KeyDisplayName(MediaFunctionList[record.value].keyCode, texts)
                        : "") +
                   ")";
        case KindFunction: {
            const std::string key = DeviceFunctionNameKey(record.value);
            return texts.Text("KEY_PROMPT_FUNCTION") + (key.empty() ? "" : texts.Text(key)) + ")";
        }
        // Disabled, stop macro, program and text records have no detail, so their tooltip ends
        // after the KEY_PROMPT_SET text.
        default: return {};
    }
}

void ShowButton(KeyMarkSink& sink, int controlId, const std::string& start, const KeyRecord& record,
                std::span<const MacroRecord> macros, const TextSource& texts, bool touchMark) {
    // With touchMark false the button keeps its mark, while assignment and tooltip are still
    // updated.
    if (touchMark) sink.SetMarked(controlId, record.kind != KindDefault);
    sink.SetAssignment(controlId, record, macros);
    sink.SetTooltip(controlId, KeyTooltipText(start, record, macros, texts));
}

void RefreshButtons(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink, const TextSource& texts,
                    bool touchMarks) {
    if (!ValidProfile(activeProfile)) return;
    {
        // The records and macros are passed to the sink by reference, so the lock has to cover
        // both loops.
        const ConfigLock lock(sets.WorkingConfigLock);
        const ConfigurationSet& set = sets.WorkingConfig;
        if (!set.image) return;
        for (int n = 0; n < static_cast<int>(kGKeyButtonCount); ++n) {
            // Only the G records of the chosen bank are shown; after a bank switch the same
            // buttons need another refresh.
            const KeyRecord& record = set.image->Record(activeProfile, GKeyRecord(n, gKeyBankB));
            ShowButton(sink, GKeyButtons[static_cast<std::size_t>(n)].controlId, GKeyName(n), record, set.macros, texts,
                       touchMarks);
        }
        for (const KeyButton& key : KeyButtonMap) {
            const KeyRecord& record = set.image->Record(activeProfile, RecordIndexOf(key.scanCode));
            ShowButton(sink, key.controlId, KeyDisplayName(key.scanCode, texts), record, set.macros, texts, touchMarks);
        }
    }
    // One redraw follows after the lock is released. The early returns above skip it, because no
    // button was updated.
    sink.RedrawKeyboard();
}

}  // namespace

std::string KeyTooltipText(const std::string& startText, const KeyRecord& record, std::span<const MacroRecord> macros,
                           const TextSource& texts) {
    // A default record shows just the key's name; its value and aux are not looked at.
    if (record.kind == KindDefault) return startText;
    return startText + texts.Text("KEY_PROMPT_SET") + AssignmentDetail(record, macros, texts);
}

void KeyTooltip(KeyMarkSink& sink, int controlId, uint16_t keyCode, const KeyRecord& record,
                std::span<const MacroRecord> macros, const TextSource& texts) {
    ShowButton(sink, controlId, KeyDisplayName(keyCode, texts), record, macros, texts, true);
}

void GKeyTooltip(KeyMarkSink& sink, int controlId, int gKey, const KeyRecord& record,
                 std::span<const MacroRecord> macros, const TextSource& texts) {
    ShowButton(sink, controlId, GKeyName(gKey), record, macros, texts, true);
}

void RefreshKeyButtons(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink,
                       const TextSource& texts) {
    RefreshButtons(sets, activeProfile, gKeyBankB, sink, texts, true);
}

void RefreshKeyTooltips(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink,
                        const TextSource& texts) {
    RefreshButtons(sets, activeProfile, gKeyBankB, sink, texts, false);
}

void ResetProfileKeys(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink, const TextSource& texts) {
    // An unknown profile leaves records, buttons and the pending flag untouched.
    if (!ValidProfile(activeProfile)) return;
    {
        const ConfigLock lock(sets.WorkingConfigLock);
        ConfigImage* image = sets.WorkingConfig.image.get();
        if (image == nullptr) return;
        for (const KeyButton& key : KeyButtonMap) {
            // Assigning a fresh record resets its other fields too, unlike WriteEditedRecord,
            // which keeps them.
            image->Record(activeProfile, RecordIndexOf(key.scanCode)) = KeyRecord{};
            sink.SetMarked(key.controlId, false);
            sink.SetAssignment(key.controlId, KeyRecord{}, {});
            sink.SetTooltip(key.controlId, KeyDisplayName(key.scanCode, texts));
        }
        for (int n = 0; n < static_cast<int>(kGKeyButtonCount); ++n) {
            // The bank passed in selects which G key records are reset, matching the ones the
            // buttons currently show.
            image->Record(activeProfile, GKeyRecord(n, gKeyBankB)) = KeyRecord{};
            const int controlId = GKeyButtons[static_cast<std::size_t>(n)].controlId;
            sink.SetMarked(controlId, false);
            sink.SetAssignment(controlId, KeyRecord{}, {});
            sink.SetTooltip(controlId, GKeyName(n));
        }
        // A Fallback source stays Fallback; any other source becomes Default.
        if (sets.WorkingSource.load() != ConfigurationSource::Fallback)
            sets.WorkingSource.store(ConfigurationSource::Default);
    }
    sink.SetChangesPending(true);
}

int KeysUsingMacro(ConfigSets& sets, const MacroRecord& macro, int activeProfile, UserPrompt& prompt,
                   const TextSource& texts) {
    // The result is 1 when deletion may go ahead and 0 when the user declined. A new macro needs
    // no question: it may have reused a deleted macro's id, so records with that id do not refer
    // to it.
    if (macro.isNew == 1 || !ValidProfile(activeProfile)) return 1;
    bool used = false;
    {
        const ConfigLock lock(sets.WorkingConfigLock);
        const ConfigImage* image = sets.WorkingConfig.image.get();
        if (image == nullptr) return 1;
        // The search covers the active profile and stops at the first use. Records in other
        // profiles raise no question here; RepairMacroReferences resets them when the list is
        // applied.
        for (int r = 0; r < kRecordsPerBlock && !used; ++r) {
            if (r == kGKeyRecordFirst) continue;
            const KeyRecord& record = image->Record(activeProfile, r);
            used = record.kind == KindMacro && record.value == macro.macroId;
        }
    }
    if (!used) return 1;
    // The question is asked after the lock is released, so waiting for an answer does not block
    // other users of the working configuration.
    return prompt.AskYesNo(texts.Text("MACRO_DELETE_CONFIRM_OF_KEYS"), false) ? 1 : 0;
}

}  // namespace tessel
