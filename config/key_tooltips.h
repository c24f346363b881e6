// Key buttons' assigned marks and tooltips, built from the key records of the active profile.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/text_source.h"
#include "base/user_prompt.h"
#include "config/config_locks.h"
#include "config/configuration_image.h"
#include "config/key_mark_sink.h"

namespace tessel {

// The tooltip of a button whose name is startText: the name alone for a default record, else the name, the
// text of "KEY_PROMPT_SET" and a description of the assignment.
std::string KeyTooltipText(const std::string& startText, const KeyRecord& record, std::span<const MacroRecord> macros,
                           const TextSource& texts);

// Mark and tooltip of an ordinary key button (named by its key's display name) and of G-key button n (0..8).
void KeyTooltip(KeyMarkSink& sink, int controlId, uint16_t keyCode, const KeyRecord& record,
                std::span<const MacroRecord> macros, const TextSource& texts);
void GKeyTooltip(KeyMarkSink& sink, int controlId, int gKey, const KeyRecord& record,
                 std::span<const MacroRecord> macros, const TextSource& texts);

// Marks and tooltips of all 113 key buttons from the active profile's block, then a redraw. Nothing happens
// while the active profile is unknown (-1).
void RefreshKeyButtons(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink, const TextSource& texts);
// The same, tooltips only.
void RefreshKeyTooltips(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink,
                        const TextSource& texts);

// Clears the records of the 104 key buttons and the 9 G keys of the current bank in the active profile's
// block, unmarks those buttons and gives them an unassigned key's tooltip, and sets the pending-changes flag.
// Key-path strings stay. The configuration's source becomes "default", except that a fallback stays one: the
// rest of it is still not the keyboard's. Nothing happens while the active profile is unknown.
void ResetProfileKeys(ConfigSets& sets, int activeProfile, bool gKeyBankB, KeyMarkSink& sink, const TextSource& texts);

// Before a macro is deleted: 1 to go on, 0 to cancel. A macro that was never applied has no references;
// otherwise, when a key of the active profile's block plays it, the user is asked with
// "MACRO_DELETE_CONFIRM_OF_KEYS" (No by default).
int KeysUsingMacro(ConfigSets& sets, const MacroRecord& macro, int activeProfile, UserPrompt& prompt,
                   const TextSource& texts);

}  // namespace tessel
