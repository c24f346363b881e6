/*
 * Turns a configuration into a ConfigListing and renders that as text or as JSON.
 * ListConfiguration does all the interpreting: it walks the key records, names each key and its
 * function, and copies the macros with their steps. ListingText and ListingJson read only the
 * finished listing, so both outputs describe the same content and need neither the configuration
 * nor the text source. Names come from the text source, with numbers standing in where it has
 * none.
 */
#include "cli/config_listing.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "profiles/json_layout.h"
#include "config/key_codes.h"
#include "config/key_functions.h"
#include "config/utf16_text.h"
#include "device/device_constants.h"
#include "lighting/lighting_words.h"

namespace tessel::cli {

namespace {

using Json = nlohmann::ordered_json;

// The marker compared with what the text source returns, so that a missing name is replaced by a
// number instead of being printed.
constexpr const char* kMissingText = "#Error";
// The last record of the G key slots. ListConfiguration runs up to and including it; records after
// it are not listed.
constexpr int kLastAssignableRecord = kGKeyRecordFirst + kGKeySlotCount - 1;  // 273

// digits is a minimum width: 0x1F with 3 digits gives "0x01F", and a longer value is not cut.
std::string Hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

// The key's display name, or its code when the language file has no name for it.
std::string KeyName(uint16_t code, const TextSource& texts) {
    // Code 0 stands for no key and is answered before any name is looked up.
    if (code == 0) return "none";
    const std::string name = KeyDisplayName(code, texts);
    if (name.empty() || name == kMissingText) return "key " + Hex(code, 3);
    return name;
}

std::string RecordOwner(int record, const TextSource& texts) {
    if (record >= kGKeyRecordFirst) {
        const int slot = record - kGKeyRecordFirst;
        // Slots run through bank A and then bank B, and the numbering restarts in each: slot 0 is
        // "G1 (bank A)", slot kGKeysPerBank is "G1 (bank B)".
        return "G" + std::to_string(slot % kGKeysPerBank + 1) + (slot < kGKeysPerBank ? " (bank A)" : " (bank B)");
    }
    return KeyName(KeyCodeOfRecord(record), texts);
}

std::string MacroNameOf(const ConfigurationSet& set, uint32_t id) {
    // An id beyond 16 bits cannot belong to a macro; without the test the cast could turn it into
    // the id of another one.
    const MacroRecord* macro = id <= 0xFFFF ? FindMacroById(set.macros, static_cast<uint16_t>(id)) : nullptr;
    return macro ? Utf16ToUtf8(MacroName(*macro)) : "(missing macro)";
}

// Fills kind and detail from a.raw, which the caller must have set. index is the record's place in
// the flat keyPaths list, not its number within the block.
void Describe(KeyAssignment& a, const ConfigurationSet& set, int index, const TextSource& texts) {
    const KeyRecord& r = a.raw;
    switch (r.kind) {
        case KindDisabled:
            a.kind = "disabled";
            a.detail = "does nothing";
            break;
        case KindKey:
            a.kind = "key";
            // A value too wide for a key code is shown as a plain number, since the cast would
            // give it some other key's name.
            a.detail = r.value <= 0xFFFF ? KeyName(static_cast<uint16_t>(r.value), texts) : Hex(r.value, 3);
            break;
        case KindProgram:
            a.kind = "program";
            // The path is in the set's keyPaths, at the record's own index; r.value plays no part
            // in finding it.
            a.detail = Utf16ToUtf8(set.keyPaths[static_cast<std::size_t>(index)].text);
            break;
        case KindMacro:
            a.kind = "macro";
            a.detail = MacroNameOf(set, r.value) + " (id " + std::to_string(r.value) + ")";
            break;
        case KindStopMacro:
            a.kind = "stop-macro";
            a.detail = "stops the playing macro";
            break;
        case KindText:
            a.kind = "text";
            a.detail = Utf16ToUtf8(set.keyPaths[static_cast<std::size_t>(index)].text);
            break;
        case KindMedia:
            a.kind = "media";
            // The value is an index into the media list, so it is checked against the list's size
            // before use. The name shown is that of the key code found there.
            a.detail = r.value < MediaFunctionList.size() ? KeyName(MediaFunctionList[r.value].keyCode, texts)
                                                          : "unknown media function " + std::to_string(r.value);
            break;
        case KindFunction: {
            a.kind = "function";
            // An empty key means the function has no text to look up. The number is then shown
            // alone, as it also is when the text itself is missing.
            const std::string key = DeviceFunctionNameKey(r.value);
            const std::string name = key.empty() ? std::string() : texts.Text(key);
            // Functions are shown counting from 1: value 0 reads "device function 1".
            a.detail = "device function " + std::to_string(r.value + 1) +
                       (name.empty() || name == kMissingText ? "" : ": " + name);
            break;
        }
        // Default records do not get here, because ListConfiguration skips them. Any other kind is
        // listed with its raw numbers, so it stays visible.
        default: a.kind = "unknown"; a.detail = "kind " + std::to_string(r.kind) + ", value " + std::to_string(r.value);
    }
}

MacroListing ListMacro(const MacroRecord& macro, const TextSource& texts) {
    MacroListing m;
    m.id = macro.macroId;
    m.name = Utf16ToUtf8(MacroName(macro));
    m.playCount = macro.playCount;
    // Only this many entries of macro.steps are in use, so the loop goes by the count and not by
    // the size of the array.
    const int count = MacroStepCount(macro);
    for (int i = 0; i < count; ++i) {
        const MacroStep& step = macro.steps[static_cast<std::size_t>(i)];
        // The key code is kept beside the name because the JSON gives both. The action becomes
        // "release" for kActionRelease and "press" for everything else.
        m.steps.push_back({KeyName(step.keyCode, texts), step.keyCode,
                           step.action == kActionRelease ? "release" : "press", step.delay});
    }
    return m;
}

// Profiles as the window numbers them (1..3); the block a file carries besides them by its number in the JSON.
std::string BlockTitle(int block) {
    return block < kProfileCount ? "Profile " + std::to_string(ShownProfile(block))
                                 : "Block " + std::to_string(block) + " (not sent to the keyboard)";
}

}  // namespace

ConfigListing ListConfiguration(const ConfigurationSet& set, uint64_t fileSize, const TextSource& texts) {
    ConfigListing listing;
    listing.fileSize = fileSize;
    // Without an image only the file size is filled in; the header keeps its initial values and
    // even the macros are left out.
    if (!set.image) return listing;
    listing.header = ParseImageHeader(set.image->header);
    for (int block = 0; block < kProfileBlockCount; ++block) {
        for (int record = 0; record <= kLastAssignableRecord; ++record) {
            const KeyRecord& raw = set.image->Record(block, record);
            // Keys with their default function are left out, so a block with no entries in the
            // listing is one where every listed record is at its default.
            if (raw.kind == KindDefault) continue;
            KeyAssignment a;
            a.block = block;
            a.record = record;
            a.key = RecordOwner(record, texts);
            // Must come before Describe, which reads the record from a.raw.
            a.raw = raw;
            // The flat index for keyPaths: with 512 records to a block, record 10 of block 2 is 2
            // * 512 + 10 = 1034.
            Describe(a, set, block * kRecordsPerBlock + record, texts);
            listing.keys.push_back(std::move(a));
        }
    }
    for (const MacroRecord& macro : set.macros) listing.macros.push_back(ListMacro(macro, texts));
    return listing;
}

std::string ListingText(const ConfigListing& l, const std::string& fileName) {
    const ImageHeader& h = l.header;
    std::string out = "File: " + fileName + " (" + std::to_string(l.fileSize) + " bytes)\n";
    // These figures are the ones the file's header states, not counts of what was listed, so the
    // macro count here can differ from the macros shown below.
    out += "Format " + std::to_string(h.formatA) + "." + std::to_string(h.formatB) + ", total size " +
           std::to_string(h.totalSize) + ", " + std::to_string(h.macroCount) + " macros, string area " +
           std::to_string(h.stringAreaSize) + " bytes, flag " + std::to_string(h.flag) + "\n";
    for (int block = 0; block < kProfileBlockCount; ++block) {
        // The block's lines are gathered before its heading is written, because whether there are
        // any decides if the heading appears at all.
        std::string lines;
        for (const KeyAssignment& a : l.keys) {
            if (a.block == block) lines += "  " + a.key + ": " + a.kind + " - " + a.detail + "\n";
        }
        // A profile with no assignments still gets its heading and one line saying so; the block
        // beyond the profiles is dropped when it is empty.
        if (lines.empty() && block >= kProfileCount) continue;
        out += "\n" + BlockTitle(block) + ":\n" + (lines.empty() ? "  every key does its default function\n" : lines);
    }
    for (const MacroListing& m : l.macros) {
        out += "\nMacro " + std::to_string(m.id) + " \"" + m.name + "\", played " + std::to_string(m.playCount) +
               " time(s), " + std::to_string(m.steps.size()) + " steps:\n";
        int n = 1;
        for (const MacroStepListing& s : m.steps) {
            out += "  " + std::to_string(n++) + ". " + s.action + " " + s.key + ", then wait " +
                   std::to_string(s.delay) + " ms\n";
        }
    }
    return out;
}

std::string ListingJson(const ConfigListing& l, const std::string& fileName) {
    // Json is nlohmann's ordered type, so fields are written in the order they are added here;
    // moving a statement changes the output.
    Json root;
    root["schema"] = "tessel-dump";
    root["version"] = kDumpSchemaVersion;
    root["file"] = fileName;
    root["fileSize"] = l.fileSize;
    root["header"] = Json{{"formatA", l.header.formatA},
                          {"formatB", l.header.formatB},
                          {"totalSize", l.header.totalSize},
                          {"keyRecordCount", l.header.keyRecordCount},
                          {"macroCount", l.header.macroCount},
                          {"stringAreaSize", l.header.stringAreaSize},
                          {"flag", l.header.flag},
                          {"checksum", l.header.checksum}};
    // Created explicitly as an array, so that a configuration without assignments gives [] and not
    // null. The macros and steps below do the same.
    Json keys = Json::array();
    for (const KeyAssignment& a : l.keys) {
        // kindCode, value and aux repeat the record's raw numbers beside the words, so a script
        // need not parse detail, whose names depend on the language.
        keys.push_back(Json{{"block", a.block},
                            {"record", a.record},
                            {"key", a.key},
                            {"kind", a.kind},
                            {"kindCode", a.raw.kind},
                            {"value", a.raw.value},
                            {"aux", a.raw.aux},
                            {"detail", a.detail}});
    }
    root["keys"] = std::move(keys);
    Json macros = Json::array();
    for (const MacroListing& m : l.macros) {
        Json steps = Json::array();
        for (const MacroStepListing& s : m.steps) {
            // The delay is in milliseconds and follows the step, as in the text listing.
            steps.push_back(Json{{"action", s.action}, {"keyCode", s.keyCode}, {"key", s.key}, {"delay", s.delay}});
        }
        macros.push_back(Json{{"id", m.id}, {"name", m.name}, {"playCount", m.playCount}, {"steps", std::move(steps)}});
    }
    root["macros"] = std::move(macros);
    return LayoutJson(root);
}

}  // namespace tessel::cli
