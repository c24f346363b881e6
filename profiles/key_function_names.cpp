/*
 * Turns a key record into a short and a full name, chosen by the record's kind. Key and media
 * records take their full name from config_names, and ShortKeyName derives the short one; the
 * other kinds use a fixed text or a prefix with a number. A value that has no name still gives a
 * result that shows its number, so a default record is the only one that gives nothing.
 */
#include "profiles/key_function_names.h"

#include <string_view>

#include "config/configuration_set.h"
#include "config/utf16_text.h"
#include "profiles/config_names.h"

namespace tessel {

namespace {

// Names that fit on a key as they are.
constexpr std::size_t kShortNameLength = 5;

// The views point at string literals, so the table owns no text. A name is found only when it
// matches exactly, case included.
struct Abbreviation {
    std::string_view name;
    std::string_view shortName;
};

// Abbreviations of the key names longer than kShortNameLength, as keyboards and mouse tools usually print them.
constexpr Abbreviation kAbbreviations[] = {
    {"Left button", "LMB"},
    {"Right button", "RMB"},
    {"Middle button", "MMB"},
    {"Double-click", "Dbl"},
    {"Wheel up", "WhUp"},
    {"Wheel down", "WhDn"},
    {"Scroll left", "ScrL"},
    {"Scroll right", "ScrR"},
    {"Left Ctrl", "LCtrl"},
    {"Right Ctrl", "RCtrl"},
    {"Left Shift", "LShft"},
    {"Right Shift", "RShft"},
    {"Right Shift (extended)", "RShft"},
    {"Left Alt", "LAlt"},
    {"Right Alt", "RAlt"},
    {"Left Windows", "LWin"},
    {"Right Windows", "RWin"},
    {"Backspace", "Bksp"},
    {"Caps Lock", "Caps"},
    {"Num Lock", "NumLk"},
    {"Num Enter", "NEnt"},
    {"Print Screen", "PrtSc"},
    {"Page Up", "PgUp"},
    {"Page Down", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
    {"Volume up", "Vol+"},
    {"Volume down", "Vol-"},
    {"Play/Pause", "Play"},
    {"Previous track", "Prev"},
    {"Next track", "Next"},
    {"Calculator", "Calc"},
    {"Browser home", "Home"},
    {"Media player", "Media"},
    {"Favorites", "Favs"},
    {"Refresh", "Rfrsh"},
    {"Stop loading", "Stop"},
    {"Forward", "Fwd"},
    {"This PC", "PC"},
    {"Zoom out", "Zm-"},
    {"Zoom in", "Zm+"},
    {"Minimize window", "Min"},
    {"Maximize window", "Max"},
    {"Word processor", "Word"},
    {"Spreadsheet", "Sheet"},
    {"Presentation", "Pres"},
    {"Calendar", "Cal"},
    {"Search", "Srch"},
};

constexpr std::string_view kDisabledShort = "Off";
constexpr std::string_view kProgramShort = "App";
constexpr std::string_view kStopMacroShort = "MStop";
constexpr std::string_view kTextShort = "Text";
constexpr std::string_view kMacroPrefix = "M";
constexpr std::string_view kFunctionPrefix = "Fn";

KeyFunctionName Named(std::string shortName, std::string fullName) {
    return {std::move(shortName), std::move(fullName)};
}

// A name for a code without one: its number, as tesselctl prints it.
std::string CodeName(uint32_t value) { return "key " + std::to_string(value); }

// Keeps the name as the full form and derives the short form from it.
KeyFunctionName KeyNamed(const std::string& name) { return Named(ShortKeyName(name), name); }

}  // namespace

std::string ShortKeyName(const std::string& name) {
    // The table comes first because the rules below would make different keys look alike: "Left
    // Ctrl" and "Left Alt" would both become "Left".
    for (const Abbreviation& a : kAbbreviations)
        if (a.name == name) return std::string(a.shortName);
    if (name.size() <= kShortNameLength) return name;
    // Without a blank, find gives npos and substr returns the whole name, which is too long for
    // the next test and gets cut below.
    const std::string firstWord = name.substr(0, name.find(' '));  // "G1 (bank A)" is G1
    if (firstWord.size() <= kShortNameLength) return firstWord;
    // A long single word keeps four letters, one less than the limit.
    return name.substr(0, kShortNameLength - 1);
}

std::optional<KeyFunctionName> NameKeyFunction(const KeyRecord& record, std::span<const MacroRecord> macros) {
    // The kind decides what value means: a key code, a macro id, a media function or a device
    // function counted from zero. The remaining kinds ignore it.
    switch (record.kind) {
        case KindDefault: return std::nullopt;
        case KindDisabled: return Named(std::string(kDisabledShort), "disabled");
        case KindKey: {
            // The range is checked before the cast, which would drop the upper bits: 65540 would
            // pass for key code 4. Such a value is treated like a code without a name and gives
            // "key 65540".
            const std::string name = record.value <= 0xFFFF ? KeyCodeName(static_cast<uint16_t>(record.value)) : "";
            return name.empty() ? Named(CodeName(record.value), CodeName(record.value)) : KeyNamed(name);
        }
        case KindProgram: return Named(std::string(kProgramShort), "program");
        case KindMacro: {
            // The same range check keeps a large value from matching the macro whose id equals its
            // low 16 bits.
            const MacroRecord* macro =
                record.value <= 0xFFFF ? FindMacroById(macros, static_cast<uint16_t>(record.value)) : nullptr;
            const std::string id = std::to_string(record.value);
            // A record whose macro is not found still gets a name: id 3 gives "macro 3", while a
            // macro called Copy gives "macro Copy (id 3)". The short name is "M3" in both cases.
            return Named(std::string(kMacroPrefix) + id,
                         "macro " + (macro != nullptr ? Utf16ToUtf8(MacroName(*macro)) + " (id " + id + ")" : id));
        }
        case KindStopMacro: return Named(std::string(kStopMacroShort), "stop-macro");
        case KindText: return Named(std::string(kTextShort), "text");
        case KindMedia: {
            const std::string name = MediaFunctionName(record.value);
            // Media functions carry key names, so they share the abbreviations: "Volume up"
            // becomes "Vol+".
            return name.empty() ? Named("?", "media " + std::to_string(record.value)) : KeyNamed(name);
        }
        case KindFunction: {
            // The record counts from zero and the names from one: value 2 gives "Fn3" and "device
            // function 3".
            const std::string number = std::to_string(record.value + 1);
            return Named(std::string(kFunctionPrefix) + number, "device function " + number);
        }
        default: return Named("?", "kind " + std::to_string(record.kind));
    }
}

}  // namespace tessel
