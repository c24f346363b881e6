// Image file -> JSON, and the check that the JSON gives the same bytes back.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "profiles/config_json.h"
#include "profiles/config_json_fields.h"
#include "profiles/config_names.h"
#include "profiles/json_layout.h"
#include "config/configuration_set.h"
#include "config/image_file.h"
#include "config/utf16_text.h"

namespace tessel {

namespace {

using Json = nlohmann::ordered_json;

// A key code by name, or as a number when it has none.
Json KeyCodeValue(uint32_t code) {
    // Without this test the cast would drop the high bits: 0x10041 would be looked up as 0x41 and
    // written under the wrong key's name.
    if (code <= 0xFFFF) {
        const std::string name = KeyCodeName(static_cast<uint16_t>(code));
        if (!name.empty()) return name;
    }
    return code;
}

// The fields that say what a record does; what the JSON form does not carry is left out and found by the
// byte comparison afterwards.
void AddFunction(Json& entry, const KeyRecord& r, const std::u16string& text) {
    switch (r.kind) {
        case KindKey: entry[field::kSends] = KeyCodeValue(r.value); break;
        case KindProgram: entry[field::kPath] = Utf16ToUtf8(text); break;
        case KindText: entry[field::kText] = Utf16ToUtf8(text); break;
        case KindMacro: entry[field::kMacro] = r.value; break;
        case KindMedia: {
            const std::string name = MediaFunctionName(r.value);
            entry[field::kMedia] = name.empty() ? Json(r.value) : Json(name);
            break;
        }
        // Widened to 64 bits before adding, so a value of 0xFFFFFFFF becomes 4294967296 instead of
        // wrapping to 0; device function 0 becomes 1.
        case KindFunction: entry[field::kFunction] = uint64_t{r.value} + kFirstDeviceFunctionNumber; break;
        default: break;
    }
}

Json RecordJson(const ConfigurationSet& set, int block, int record, bool gKeyIdentities) {
    const KeyRecord& r = set.image->Record(block, record);
    Json entry;
    const std::string name = RecordName(record);
    if (name.empty()) {
        entry[field::kRecord] = record;
    } else {
        entry[field::kKey] = name;
    }
    const std::string_view kind = KindName(r.kind);
    entry[field::kKind] = kind.empty() ? Json(r.kind) : Json(std::string(kind));
    // The texts lie in one flat list in the same order as the records, block after block, hence
    // the index.
    AddFunction(entry, r, set.keyPaths[static_cast<std::size_t>(block * kRecordsPerBlock + record)].text);
    // The usual aux is left out. Where it is 0, a macro key with aux 3 gets playCount 3, while aux
    // 300 is beyond the play count range and is written as a plain aux.
    if (r.aux != UsualAux(record, gKeyIdentities)) {
        const bool playCount = r.kind == KindMacro && r.aux >= kMinPlayCount && r.aux <= kMaxPlayCount;
        entry[playCount ? field::kPlayCount : field::kAux] = r.aux;
    }
    if (r.switchFlag != 0) entry[field::kSwitchFlag] = r.switchFlag;
    return entry;
}

// Whether most G-key records of the block carry their identities.
bool BlockHasGKeyIdentities(const ConfigImage& image, int block) {
    int carrying = 0;
    for (int slot = 0; slot < kGKeySlotCount; ++slot) {
        if (image.Record(block, kGKeyRecordFirst + slot).aux == GKeyIdentity(slot)) ++carrying;
    }
    // Exactly half is enough. The answer only sets which aux values go unsaid: a G-key record that
    // deviates from it is listed with its own aux, so nothing is lost either way.
    return carrying * 2 >= kGKeySlotCount;
}

Json BlockJson(const ConfigurationSet& set, int block) {
    const bool identities = BlockHasGKeyIdentities(*set.image, block);
    Json keys = Json::array();
    for (int record = 0; record < kRecordsPerBlock; ++record) {
        const KeyRecord& r = set.image->Record(block, record);
        // A record equal to this one in all its fields is skipped, which keeps the list to the
        // keys that differ. The comparison uses the same identities flag that is written to the
        // block, since a reader needs it to rebuild the skipped records.
        const KeyRecord usual{KindDefault, UsualAux(record, identities), 0, 0, 0};
        if (r != usual) keys.push_back(RecordJson(set, block, record, identities));
    }
    Json entry;
    entry[field::kBlock] = block;
    entry[field::kGKeyIdentities] = identities;
    entry[field::kKeys] = std::move(keys);
    return entry;
}

Json MacroJson(const MacroRecord& macro) {
    Json entry;
    entry[field::kId] = macro.macroId;
    entry[field::kName] = Utf16ToUtf8(MacroName(macro));
    entry[field::kPlayCount] = macro.playCount;
    // Only the value 1 is expressed; any other nonzero value is left out here and shows up in the
    // byte comparison.
    if (macro.isNew == 1) entry[field::kNew] = true;
    Json steps = Json::array();
    // Steps beyond the count are not written, so leftover bytes in them make the export fail with
    // an "unused step" message.
    const int count = MacroStepCount(macro);
    for (int i = 0; i < count; ++i) {
        const MacroStep& step = macro.steps[static_cast<std::size_t>(i)];
        Json s;
        s[field::kKey] = KeyCodeValue(step.keyCode);
        // An action that is neither press nor release is written as its number.
        s[field::kAction] = step.action == kActionPress     ? Json(field::kPress)
                            : step.action == kActionRelease ? Json(field::kRelease)
                                                            : Json(step.action);
        s[field::kDelay] = step.delay;
        steps.push_back(std::move(s));
    }
    entry[field::kSteps] = std::move(steps);
    return entry;
}

Json ConfigurationJson(const ConfigurationSet& set, const ImageHeader& header) {
    Json root;
    root[field::kSchema] = kConfigSchemaName;
    root[field::kVersion] = kConfigSchemaVersion;
    if (header.flag != 0) root[field::kFlag] = header.flag;
    // Space beyond what the texts use is recorded as a size only: an area of 100 bytes with 60 in
    // use gives 40. The test also keeps the subtraction from going below zero.
    if (header.stringAreaSize > set.keyPathTotal) {
        root[field::kUnusedStringBytes] = header.stringAreaSize - set.keyPathTotal;
    }
    Json blocks = Json::array();
    for (int block = 0; block < kProfileBlockCount; ++block) blocks.push_back(BlockJson(set, block));
    root[field::kBlocks] = std::move(blocks);
    Json macros = Json::array();
    for (const MacroRecord& macro : set.macros) macros.push_back(MacroJson(macro));
    root[field::kMacros] = std::move(macros);
    return root;
}

// The offset must lie inside the key table. Dividing by the record size gives a running index over
// all blocks, which is then split into block and record, both counted from 0.
std::string RecordPart(std::size_t at) {
    const std::size_t index = (at - offsetof(ConfigImage, keyTable)) / sizeof(KeyRecord);
    const int block = static_cast<int>(index / kRecordsPerBlock);
    const int record = static_cast<int>(index % kRecordsPerBlock);
    const std::string name = RecordName(record);
    return "block " + std::to_string(block) + ", record " + std::to_string(record) +
           (name.empty() ? "" : " (" + name + ")");
}

std::string MacroPart(std::size_t at, std::span<const uint8_t> bytes) {
    const std::size_t index = (at - kImageSize) / kMacroRecordSize;
    const std::size_t within = (at - kImageSize) % kMacroRecordSize;
    MacroRecord macro;
    // The record is copied out because the byte buffer promises no alignment for a MacroRecord.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kImageSize + index * kMacroRecordSize), kMacroRecordSize,
                reinterpret_cast<uint8_t*>(&macro));
    const std::string which = "macro " + std::to_string(index + 1) + " (id " + std::to_string(macro.macroId) + ")";
    if (within < offsetof(MacroRecord, playCount)) return "the name of " + which;
    if (within < offsetof(MacroRecord, steps)) return "the fields of " + which;
    // Steps are counted from 1 here: a byte in the fourth step of a macro that has three is
    // reported as "unused step 4".
    const std::size_t step = (within - offsetof(MacroRecord, steps)) / sizeof(MacroStep) + 1;
    return (static_cast<int>(step) > MacroStepCount(macro) ? "unused step " : "step ") + std::to_string(step) + " of " +
           which;
}

// Where in an image file a byte lies, in words.
std::string PartOfFile(std::size_t at, std::span<const uint8_t> bytes, const ImageHeader& header) {
    // The order matters: each test relies on the earlier ones having ruled out lower offsets, and
    // the check against totalSize comes before the macro test so that trailing bytes are not taken
    // for a macro or text.
    if (at < kImageHeaderSize) return "the header";
    if (at < offsetof(ConfigImage, keyTable)) return "the layout header";
    if (at < kImageSize) return RecordPart(at);
    if (at >= header.totalSize) return "what follows the end of the configuration";
    if (at < kImageSize + std::size_t{header.macroCount} * kMacroRecordSize) return MacroPart(at, bytes);
    return "the string area";
}

// Checks that json gives back bytes; error names what differs.
bool GivesBackTheSameBytes(const std::string& json, std::span<const uint8_t> bytes, const ImageHeader& header,
                           std::string& error) {
    std::vector<uint8_t> again;
    std::string importError;
    // A failed import means that the image holds a value the JSON rules reject, so the importer's
    // own message is passed on as the reason.
    if (!ImportConfiguration(json, again, importError)) {
        error = "it holds what a configuration JSON file cannot: " + importError;
        return false;
    }
    // The comparison stops at the first difference or at the end of the shorter side. Equality
    // therefore needs both ends reached; if one is merely the start of the other, the offset
    // reported is the shorter length.
    const auto [mine, theirs] = std::mismatch(bytes.begin(), bytes.end(), again.begin(), again.end());
    if (mine == bytes.end() && theirs == again.end()) return true;
    const auto at = static_cast<std::size_t>(mine - bytes.begin());
    error = PartOfFile(at, bytes, header) + " holds bytes that the JSON form does not carry (file offset " +
            std::to_string(at) + ")";
    return false;
}

}  // namespace

bool ExportConfiguration(std::span<const uint8_t> fileBytes, std::string& json, std::string& error) {
    ConfigurationSet set;
    // The size is tested first, so anything shorter than a full image is refused without being
    // loaded.
    if (fileBytes.size() < kImageSize || LoadImageBytes(set, fileBytes) != 1) {
        error = "it is not a configuration file";
        return false;
    }
    const ImageHeader header = ParseImageHeader(set.image->header);
    std::string text = LayoutJson(ConfigurationJson(set, header));
    // The check runs on the finished text, layout included, and json is assigned only after it
    // passes; on failure the caller's string is unchanged.
    if (!GivesBackTheSameBytes(text, fileBytes, header, error)) return false;
    json = std::move(text);
    return true;
}

}  // namespace tessel
