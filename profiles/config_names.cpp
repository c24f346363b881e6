/*
 * Translates numbers to English names and back for key codes, key records, function kinds and
 * media functions. Record and media names go through key codes, so they share the spelling of one
 * key table, to which the G-key names are added by rule. Key and media names are matched without
 * regard to ASCII case, kind names exactly. A number without a name gives an empty string and a
 * name without a number gives nullopt, so callers must test the result.
 */
#include "profiles/config_names.h"

#include <array>
#include <map>

#include "config/configuration_image.h"
#include "config/key_codes.h"
#include "config/key_functions.h"

namespace tessel {

namespace {

// One row of the table below; the name is a string literal, so the pointer stays valid for the
// whole run.
struct NamedKey {
    uint16_t code;
    const char* name;
};

// Every key code the program knows, with the English name its language file shows (two keys that share a
// name there are told apart here).
constexpr NamedKey kNamedKeys[] = {
    {0x001, "Esc"},
    {0x002, "1"},
    {0x003, "2"},
    {0x004, "3"},
    {0x005, "4"},
    {0x006, "5"},
    {0x007, "6"},
    {0x008, "7"},
    {0x009, "8"},
    {0x00A, "9"},
    {0x00B, "0"},
    {0x00C, "-"},
    {0x00D, "="},
    {0x00E, "Backspace"},
    {0x00F, "Tab"},
    {0x010, "Q"},
    {0x011, "W"},
    {0x012, "E"},
    {0x013, "R"},
    {0x014, "T"},
    {0x015, "Y"},
    {0x016, "U"},
    {0x017, "I"},
    {0x018, "O"},
    {0x019, "P"},
    {0x01A, "["},
    {0x01B, "]"},
    {0x01C, "Enter"},
    {0x01D, "Left Ctrl"},
    {0x01E, "A"},
    {0x01F, "S"},
    {0x020, "D"},
    {0x021, "F"},
    {0x022, "G"},
    {0x023, "H"},
    {0x024, "J"},
    {0x025, "K"},
    {0x026, "L"},
    {0x027, ";"},
    {0x028, "'"},
    {0x029, "`"},
    {0x02A, "Left Shift"},
    {0x02B, "\\"},
    {0x02C, "Z"},
    {0x02D, "X"},
    {0x02E, "C"},
    {0x02F, "V"},
    {0x030, "B"},
    {0x031, "N"},
    {0x032, "M"},
    {0x033, ","},
    {0x034, "."},
    {0x035, "/"},
    {0x036, "Right Shift"},
    {0x037, "Num *"},
    {0x038, "Left Alt"},
    {0x039, "Space"},
    {0x03A, "Caps Lock"},
    {0x03B, "F1"},
    {0x03C, "F2"},
    {0x03D, "F3"},
    {0x03E, "F4"},
    {0x03F, "F5"},
    {0x040, "F6"},
    {0x041, "F7"},
    {0x042, "F8"},
    {0x043, "F9"},
    {0x044, "F10"},
    {0x045, "Pause"},
    {0x046, "Scroll Lock"},
    {0x047, "Num 7"},
    {0x048, "Num 8"},
    {0x049, "Num 9"},
    {0x04A, "Num -"},
    {0x04B, "Num 4"},
    {0x04C, "Num 5"},
    {0x04D, "Num 6"},
    {0x04E, "Num +"},
    {0x04F, "Num 1"},
    {0x050, "Num 2"},
    {0x051, "Num 3"},
    {0x052, "Num 0"},
    {0x053, "Num ."},
    {0x054, "SysRq"},
    {0x057, "F11"},
    {0x058, "F12"},
    {0x064, "F13"},
    {0x070, "Katakana/Hiragana"},
    {0x071, "Hanja"},
    {0x072, "Han/Yeong"},
    {0x073, "Ro"},
    {0x079, "Henkan"},
    {0x07B, "Muhenkan"},
    {0x07D, "Yen"},
    {0x07E, "Num ,"},
    {0x110, "Previous track"},
    {0x119, "Next track"},
    {0x11C, "Num Enter"},
    {0x11D, "Right Ctrl"},
    {0x120, "Mute"},
    {0x121, "Calculator"},
    {0x122, "Play/Pause"},
    {0x124, "Stop"},
    {0x12E, "Volume down"},
    {0x130, "Volume up"},
    {0x132, "Browser home"},
    {0x135, "Num /"},
    {0x136, "Right Shift (extended)"},
    {0x137, "Print Screen"},
    {0x138, "Right Alt"},
    {0x145, "Num Lock"},
    {0x146, "Break"},
    {0x147, "Home"},
    {0x148, "Up"},
    {0x149, "Page Up"},
    {0x14B, "Left"},
    {0x14D, "Right"},
    {0x14F, "End"},
    {0x150, "Down"},
    {0x151, "Page Down"},
    {0x152, "Insert"},
    {0x153, "Delete"},
    {0x15B, "Left Windows"},
    {0x15C, "Right Windows"},
    {0x15D, "Menu"},
    {0x15E, "Power"},
    {0x15F, "Sleep"},
    {0x161, "Wheel up"},
    {0x162, "Wheel down"},
    {0x163, "Wake"},
    {0x165, "Search"},
    {0x166, "Favorites"},
    {0x167, "Refresh"},
    {0x168, "Stop loading"},
    {0x169, "Forward"},
    {0x16A, "Back"},
    {0x16B, "This PC"},
    {0x16C, "Mail"},
    {0x16D, "Media player"},
    {0x16E, "Scroll left"},
    {0x16F, "Scroll right"},
    {0x170, "Double-click"},
    {0x171, "Left button"},
    {0x172, "Right button"},
    {0x173, "Middle button"},
    {0x174, "Zoom out"},
    {0x175, "Zoom in"},
    {0x176, "Copy"},
    {0x177, "Cut"},
    {0x178, "Paste"},
    {0x179, "Minimize window"},
    {0x17A, "Maximize window"},
    {0x17B, "Word processor"},
    {0x17C, "Spreadsheet"},
    {0x17D, "Presentation"},
    {0x17E, "Calendar"},
};

// The kinds of key function by kind number.
constexpr std::array<std::string_view, 9> kKindNames{"default",    "disabled", "key",   "program", "macro",
                                                     "stop-macro", "text",     "media", "function"};

constexpr uint16_t kGKeyCodeEnd = kGKeyCodeBase + kGKeySlotCount;  // one past the last G-key code

// Slots run through bank A and then bank B, and the number restarts in each: slot 0 is "G1 (bank
// A)" and slot kGKeysPerBank is "G1 (bank B)". The bank is part of the name because the two keys
// would otherwise be indistinguishable.
std::string GKeyName(int slot) {
    return "G" + std::to_string(slot % kGKeysPerBank + 1) + (slot < kGKeysPerBank ? " (bank A)" : " (bank B)");
}

// Lowers A to Z and leaves other bytes alone, so the result does not depend on the locale and
// UTF-8 sequences stay intact. Both sides of a comparison must go through it.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// Built on the first call and shared afterwards. emplace keeps the first of two equal names, so a
// new table name that differs from another only in case would never be found by name.
const std::map<std::string, uint16_t>& CodesByFoldedName() {
    static const std::map<std::string, uint16_t> codes = [] {
        std::map<std::string, uint16_t> map;
        for (const NamedKey& key : kNamedKeys) map.emplace(Folded(key.name), key.code);
        // G-keys have no rows in the table; their names come from GKeyName, the function
        // KeyCodeName uses as well, so both directions agree.
        for (int slot = 0; slot < kGKeySlotCount; ++slot) {
            map.emplace(Folded(GKeyName(slot)), static_cast<uint16_t>(kGKeyCodeBase + slot));
        }
        return map;
    }();
    return codes;
}

// Maps a record index to its key code through two ranges, ordinary keys and G-keys. Negative
// indexes and records outside both ranges give kNoKey.
uint16_t KeyCodeOfBlockRecord(int record) {
    if (record >= 0 && record < kKeyRecordsPerBlockForKeys) return KeyCodeOfRecord(record);
    if (record >= kGKeyRecordFirst && record < kGKeyRecordFirst + kGKeySlotCount) {
        // The offset within the G-key records is the offset within the G-key codes: record
        // kGKeyRecordFirst + 2 has the code kGKeyCodeBase + 2.
        return static_cast<uint16_t>(kGKeyCodeBase + (record - kGKeyRecordFirst));
    }
    return kNoKey;
}

}  // namespace

std::string KeyCodeName(uint16_t code) {
    // The G-key range is tested first, which also makes the subtraction a valid slot number, from
    // 0 to kGKeySlotCount - 1.
    if (code >= kGKeyCodeBase && code < kGKeyCodeEnd) return GKeyName(code - kGKeyCodeBase);
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == code) return key.name;
    }
    return {};
}

// Case is ignored but spaces are not trimmed: "left ctrl" finds 0x01D, while " Left Ctrl" finds
// nothing.
std::optional<uint16_t> KeyCodeOfName(std::string_view name) {
    const auto& codes = CodesByFoldedName();
    const auto found = codes.find(Folded(name));
    if (found == codes.end()) return std::nullopt;
    return found->second;
}

// Empty both for a record that belongs to no key and for one whose code has no name.
std::string RecordName(int record) {
    const uint16_t code = KeyCodeOfBlockRecord(record);
    return code == kNoKey ? std::string() : KeyCodeName(code);
}

std::optional<int> RecordOfName(std::string_view name) {
    const std::optional<uint16_t> code = KeyCodeOfName(name);
    if (!code) return std::nullopt;
    const int record = RecordIndexOf(*code);
    // Converts the index back and accepts it only if the same code returns, so a name never leads
    // to a record that RecordName would call by another. An index outside the known ranges becomes
    // kNoKey and does not match either.
    if (KeyCodeOfBlockRecord(record) != *code) return std::nullopt;  // a code that shares its record with another
    return record;
}

// The position in kKindNames is the kind number, so its entries must not be reordered.
std::string_view KindName(uint16_t kind) { return kind < kKindNames.size() ? kKindNames[kind] : std::string_view(); }

std::optional<uint16_t> KindOfName(std::string_view name) {
    for (std::size_t kind = 0; kind < kKindNames.size(); ++kind) {
        if (kKindNames[kind] == name) return static_cast<uint16_t>(kind);
    }
    return std::nullopt;
}

// Used in the message for a wrong kind: "default, disabled, key" and so on, in order of kind
// number.
std::string KindNameList() {
    std::string list;
    for (std::string_view name : kKindNames) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// A media function has no name of its own; it takes that of the key code in its list entry. An
// index past the end gives an empty string.
std::string MediaFunctionName(uint32_t index) {
    return index < MediaFunctionList.size() ? KeyCodeName(MediaFunctionList[index].keyCode) : std::string();
}

std::optional<uint32_t> MediaFunctionOfName(std::string_view name) {
    const std::string folded = Folded(name);
    for (uint32_t index = 0; index < MediaFunctionList.size(); ++index) {
        // Goes through MediaFunctionName so that the accepted names are the ones shown to the
        // user. If two entries had the same name, the lower index would be returned.
        if (Folded(MediaFunctionName(index)) == folded) return index;
    }
    return std::nullopt;
}

// Lists the names in index order for the message about an unknown media function, so the spellings
// it offers are ones that MediaFunctionOfName accepts.
std::string MediaFunctionNameList() {
    std::string list;
    for (uint32_t index = 0; index < MediaFunctionList.size(); ++index) {
        list += (index == 0 ? "" : ", ") + MediaFunctionName(index);
    }
    return list;
}

}  // namespace tessel
