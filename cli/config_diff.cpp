/*
 * Compares two configurations and words each difference as a line naming both sides. Key records
 * are first reduced to a Function, which holds just what matters for the comparison, and only
 * unequal pairs are put into words. Macros are matched by id, whatever their position in either
 * list, and then compared by name, play count and steps. Key lines come first, by block and
 * record, then macro lines by ascending id.
 */
#include "cli/config_diff.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "profiles/config_json_fields.h"
#include "profiles/config_names.h"
#include "lighting/lighting_words.h"
#include "config/utf16_text.h"
#include "device/device_constants.h"

namespace tessel::cli {

namespace {

// What a key record does, as far as the comparison is concerned.
struct Function {
    uint16_t kind = KindDefault;
    uint32_t value = 0;  // the key, macro, media or device function; 0 for kinds without one
    std::u16string text;
    uint32_t switchFlag = 0;

    // Compares all four fields. Whatever FunctionOf leaves out of them, such as a record's aux
    // number, can therefore never show up as a difference.
    bool operator==(const Function&) const = default;
};

// Writes the text as a JSON string literal: quotes, backslashes and line breaks are escaped, so a
// text of several lines still fits in one output line. Invalid UTF-8 is replaced instead of
// raising an exception.
std::string Quoted(const std::u16string& text) {
    return nlohmann::json(Utf16ToUtf8(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Pads to at least three digits, so 0x1F gives "0x01F"; larger values take as many digits as they
// need.
std::string Hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%03X", value);
    return buffer;
}

std::string KeyWords(uint32_t code) {
    // A code above 0xFFFF would be cut by the cast and take another key's name, 0x10004 that of
    // 0x0004, so it is shown as a number.
    const std::string name = code <= 0xFFFF ? KeyCodeName(static_cast<uint16_t>(code)) : std::string();
    return name.empty() ? "key code " + Hex(code) : name;
}

// Needs side.set.image to be present; DiffConfigurations checks that before any record is read.
Function FunctionOf(const DiffSide& side, int block, int record) {
    const KeyRecord& r = side.set.image->Record(block, record);
    Function f;
    f.kind = r.kind;
    f.switchFlag = r.switchFlag;
    // Kinds without an operand keep value 0, so a number left over in such a record does not count
    // as a difference.
    switch (r.kind) {
        case KindDefault:
        case KindDisabled:
        case KindStopMacro: break;
        case KindProgram:
        case KindText:
            // keyPaths is one flat list over all blocks: with 512 records to a block, record 5 of
            // block 1 is entry 517. The record's own value is left out for these two kinds.
            f.text = side.set.keyPaths[static_cast<std::size_t>(block * kRecordsPerBlock + record)].text;
            break;
        default: f.value = r.value;
    }
    return f;
}

std::string MacroWords(const ConfigurationSet& set, uint32_t id) {
    // The range test comes before the cast, so that an id too large for 16 bits is not mistaken
    // for an existing macro.
    const MacroRecord* macro = id <= 0xFFFF ? FindMacroById(set.macros, static_cast<uint16_t>(id)) : nullptr;
    return "plays macro " + std::to_string(id) +
           (macro ? " " + Quoted(std::u16string(MacroName(*macro))) : std::string(" (which it does not have)"));
}

// The set must be the one the function was taken from, because macro names are looked up in it.
std::string Words(const Function& f, const ConfigurationSet& set) {
    std::string words;
    switch (f.kind) {
        case KindDefault: words = "does its default function"; break;
        case KindDisabled: words = "does nothing"; break;
        case KindKey: words = "sends " + KeyWords(f.value); break;
        case KindProgram: words = "starts the program " + Quoted(f.text); break;
        case KindMacro: words = MacroWords(set, f.value); break;
        case KindStopMacro: words = "stops the playing macro"; break;
        case KindText: words = "types the text " + Quoted(f.text); break;
        case KindMedia: {
            const std::string name = MediaFunctionName(f.value);
            words = name.empty() ? "sends media function " + std::to_string(f.value) + ", which does not exist"
                                 : "sends the media function " + name;
            break;
        }
        case KindFunction:
            // Widened to 64 bits before the addition, so that the largest 32-bit value does not
            // wrap round to a small number.
            words = "does device function " + std::to_string(uint64_t{f.value} + kFirstDeviceFunctionNumber);
            break;
        default: words = "has kind " + std::to_string(f.kind) + " with value " + std::to_string(f.value);
    }
    // A zero flag is not mentioned. When the flag is the only difference, the side with zero shows
    // the function alone.
    if (f.switchFlag != 0) words += ", switch flag " + std::to_string(f.switchFlag);
    return words;
}

// Profiles as the window numbers them (1..3); the block a file carries besides them by its number in the JSON.
std::string BlockName(int block) {
    return block < kProfileCount ? "Profile " + std::to_string(ShownProfile(block)) : "Block " + std::to_string(block);
}

std::string RecordWords(int record) {
    const std::string name = RecordName(record);
    return name.empty() ? "record " + std::to_string(record) : name;
}

void DiffKeys(const DiffSide& a, const DiffSide& b, int blockCount, std::vector<std::string>& lines) {
    for (int block = 0; block < blockCount; ++block) {
        for (int record = 0; record < kRecordsPerBlock; ++record) {
            const Function fa = FunctionOf(a, block, record);
            const Function fb = FunctionOf(b, block, record);
            // A macro key is compared by macro id only. If both sides play macro 7 but its steps
            // differ, the key gives no line here and DiffMacros reports the macro.
            if (fa == fb) continue;
            lines.push_back(BlockName(block) + ", " + RecordWords(record) + ": " + Words(fa, a.set) + " in " + a.label +
                            "; " + Words(fb, b.set) + " in " + b.label);
        }
    }
}

std::string StepWords(const MacroRecord& macro, int index) {
    // Lets StepsDiffer ask for the step after the end of the shorter macro.
    if (index >= MacroStepCount(macro)) return "no step";
    const MacroStep& step = macro.steps[static_cast<std::size_t>(index)];
    const std::string action = step.action == kActionPress     ? "press"
                               : step.action == kActionRelease ? "release"
                                                               : "action " + std::to_string(step.action);
    return action + " " + KeyWords(step.keyCode) + ", then wait " + std::to_string(step.delay) + " ms";
}

std::string Times(int count) { return std::to_string(count) + (count == 1 ? " time" : " times"); }

std::string StepsDiffer(const MacroRecord& ma, const MacroRecord& mb, const DiffSide& a, const DiffSide& b) {
    const int countA = MacroStepCount(ma);
    const int countB = MacroStepCount(mb);
    // Counts the leading steps that agree, and only the first difference is described. If A has 3
    // steps and B has the same 3 and 2 more, first stops at 3 and the text reads "3 steps in A, 5
    // in B; step 4: no step in A; ..." and then B's fourth step.
    int first = 0;
    while (first < std::min(countA, countB) && StepWords(ma, first) == StepWords(mb, first)) ++first;
    // Both counts must be reached: if only one is, one macro is merely the beginning of the other.
    if (first == countA && first == countB) return {};
    std::string words;
    if (countA != countB) {
        words =
            std::to_string(countA) + " steps in " + a.label + ", " + std::to_string(countB) + " in " + b.label + "; ";
    }
    return words + "step " + std::to_string(first + 1) + ": " + StepWords(ma, first) + " in " + a.label + "; " +
           StepWords(mb, first) + " in " + b.label;
}

// Adds up to three lines, for name, play count and steps; equal macros add none.
void DiffMacro(const MacroRecord& ma, const MacroRecord& mb, const DiffSide& a, const DiffSide& b,
               std::vector<std::string>& lines) {
    const std::string id = "Macro " + std::to_string(ma.macroId);
    const std::string nameA = Quoted(std::u16string(MacroName(ma)));
    const std::string nameB = Quoted(std::u16string(MacroName(mb)));
    if (nameA != nameB) lines.push_back(id + ": named " + nameA + " in " + a.label + ", " + nameB + " in " + b.label);
    // The later lines use side a's name even where the names differ; the line above has then
    // already given both.
    const std::string title = id + " " + nameA;
    if (ma.playCount != mb.playCount) {
        lines.push_back(title + ": played " + Times(ma.playCount) + " in " + a.label + ", " + Times(mb.playCount) +
                        " in " + b.label);
    }
    const std::string steps = StepsDiffer(ma, mb, a, b);
    if (!steps.empty()) lines.push_back(title + ": " + steps);
}

// The map points into set.macros, so the set must outlive it and its macro list must not change
// meanwhile.
std::map<uint16_t, const MacroRecord*> MacrosById(const ConfigurationSet& set) {
    std::map<uint16_t, const MacroRecord*> byId;
    for (const MacroRecord& macro : set.macros) byId.emplace(macro.macroId, &macro);  // the first of an id counts
    return byId;
}

void DiffMacros(const DiffSide& a, const DiffSide& b, std::vector<std::string>& lines) {
    const auto inA = MacrosById(a.set);
    const auto inB = MacrosById(b.set);
    // Serves as a sorted set of the ids found on either side; the bool carries no meaning.
    std::map<uint16_t, bool> ids;
    for (const auto& [id, macro] : inA) ids[id] = true;
    for (const auto& [id, macro] : inB) ids[id] = true;
    for (const auto& [id, unused] : ids) {
        const auto ma = inA.find(id);
        const auto mb = inB.find(id);
        if (ma != inA.end() && mb != inB.end()) {
            DiffMacro(*ma->second, *mb->second, a, b, lines);
            continue;
        }
        // Each id came from at least one side and the case of both is handled above, so exactly
        // one iterator is valid here.
        const MacroRecord& only = ma != inA.end() ? *ma->second : *mb->second;
        lines.push_back("Macro " + std::to_string(id) + " " + Quoted(std::u16string(MacroName(only))) + ": only in " +
                        (ma != inA.end() ? a.label : b.label));
    }
}

}  // namespace

std::vector<std::string> DiffConfigurations(const DiffSide& a, const DiffSide& b, int blockCount) {
    std::vector<std::string> lines;
    // A side without an image also gives an empty result, so callers must make sure both images
    // are loaded before they take empty to mean equal.
    if (!a.set.image || !b.set.image) return lines;
    // The clamp keeps the record reads inside the image for any count passed in. Macros are
    // compared whatever the count is.
    DiffKeys(a, b, std::clamp(blockCount, 0, kProfileBlockCount), lines);
    DiffMacros(a, b, lines);
    return lines;
}

}  // namespace tessel::cli
