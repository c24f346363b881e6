// JSON -> image file, checking every field on the way.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "profiles/config_json.h"
#include "profiles/config_json_fields.h"
#include "profiles/config_names.h"
#include "config/configuration_set.h"
#include "config/key_functions.h"
#include "config/utf16_text.h"

namespace tessel {

namespace {

using Json = nlohmann::ordered_json;

// The parser counts the root as depth 0, so depths 0 to 7 pass and a ninth nested level is
// refused. The five levels in use are root, blocks, block, keys and key, or the same path through
// macros and steps.
constexpr int kMaxJsonDepth = 8;  // the schema nests five deep; deeper input is refused while it is parsed
constexpr uint64_t kMaxU16 = std::numeric_limits<uint16_t>::max();
constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();
// The last number that is still valid, hence the - 1: four functions numbered from 10 would end at
// 13.
constexpr uint64_t kLastDeviceFunctionNumber = kFirstDeviceFunctionNumber + kDeviceFunctionCount - 1;

// Thrown by ParseGuard through the JSON parser and caught in Parse. It carries nothing because the
// message needs only the constant limit.
struct TooDeep {};

// The fields a key record may have besides its name and kind, by kind.
const std::map<uint16_t, std::set<std::string>>& KindFields() {
    // A new kind needs an entry here, a name in kKindNames and, if it has a field of its own, a
    // case in ReadValue. Without the entry, OnlyFieldsOfKind throws on the lookup; without the
    // case, ReadValue stores 0 and the field is accepted but ignored.
    static const std::map<uint16_t, std::set<std::string>> fields{
        {KindDefault, {field::kAux}},
        {KindDisabled, {field::kAux}},
        {KindKey, {field::kSends, field::kAux}},
        {KindProgram, {field::kPath, field::kAux}},
        {KindMacro, {field::kMacro, field::kPlayCount, field::kAux}},
        {KindStopMacro, {field::kAux}},
        {KindText, {field::kText, field::kAux}},
        {KindMedia, {field::kMedia, field::kAux}},
        {KindFunction, {field::kFunction, field::kAux}},
    };
    return fields;
}

// Serves only the wording of an error: it tells a real field on the wrong kind of key from a name
// that no kind has.
bool IsFieldOfSomeKind(const std::string& name) {
    for (const auto& [kind, fields] : KindFields()) {
        if (fields.count(name) != 0) return true;
    }
    return false;
}

// A value as messages show it: its JSON text, cut (between characters) after 40 bytes.
std::string Describe(const Json& value) {
    // Indent -1 keeps the dump on one line, and control characters inside strings come out
    // escaped. The replace handler substitutes malformed UTF-8, where the default handler would
    // throw while an error is being reported.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return text;
    // The byte at cut is the first one dropped. If a two-byte character fills bytes 39 and 40,
    // byte 40 is a continuation byte, so the cut moves back to 39 and the whole character goes.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return text.substr(0, cut) + "...";
}

// A field name from the file as messages show it: quoted as JSON when it holds more than letters, digits and _,
// so that no character of it can break the message's one line.
std::string Shown(const std::string& name) {
    // The ranges are compared directly rather than with isalnum, so the result does not depend on
    // the locale and bytes of non-ASCII characters count as not plain. An empty name is quoted
    // too, or the message would show nothing in its place.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    return plain ? name : Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The root has an empty path, so its fields read "blocks" and not ".blocks". Together with Element
// this builds paths such as "blocks[0].keys[2].sends".
std::string Member(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }
std::string Element(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Reads the fields of the JSON into a configuration set; the first fault found is kept as the error.
class Reader {
public:
    const std::string& Error() const { return error_; }

    // Returns false so that a bool check can end with "return Fail(...)"; functions that return an
    // optional call it and then return nullopt. Later calls leave the message alone, so the fault
    // nearest its cause is the one reported.
    bool Fail(const std::string& path, const std::string& why) {
        if (error_.empty()) error_ = path + ": " + why;
        return false;
    }

    // Gives a pointer into the parsed tree, valid as long as the tree is unchanged, or null when
    // the field is absent. A field given as JSON null is found, not absent, so it fails the type
    // check instead of taking the default.
    const Json* Find(const Json& object, const char* name) const {
        const auto found = object.find(name);
        return found == object.end() ? nullptr : &*found;
    }

    // Has to pass before the fields of a value are looked up: Find on an array or a number would
    // just report each field as missing and hide the real fault.
    bool IsObject(const Json& value, const std::string& path) {
        return value.is_object() || Fail(path, "must be an object, not " + Describe(value));
    }

    // An array of at most max elements.
    bool IsArray(const Json& value, const std::string& path, std::size_t max, const std::string& what) {
        if (!value.is_array()) return Fail(path, "must be an array, not " + Describe(value));
        // The limit is checked before any element is read, because callers go on to use the
        // element's position as an index into the configuration, as ReadSteps does with
        // macro.steps.
        if (value.size() > max) {
            return Fail(path,
                        std::to_string(value.size()) + " " + what + "; there can be at most " + std::to_string(max));
        }
        return true;
    }

    // Every member's name is one of allowed.
    bool OnlyFields(const Json& object, const std::string& path, const std::set<std::string>& allowed) {
        // Without this check a misspelt optional field would go unnoticed and its default would be
        // used. Names are compared exactly, including case.
        for (const auto& [name, value] : object.items()) {
            if (allowed.count(name) == 0) return Fail(Member(path, Shown(name)), "unknown field");
        }
        return true;
    }

    // Both bounds are inclusive. Callers rely on the range when they narrow the result to 8, 16 or
    // 32 bits.
    std::optional<uint64_t> Number(const Json& value, const std::string& path, uint64_t min, uint64_t max) {
        // True for signed and unsigned integers alike, but not for 3.0 or 1e3, which the parser
        // stores as floating point. An integer too large for 64 bits is stored that way as well
        // and is refused here.
        if (!value.is_number_integer()) {
            Fail(path, "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                           Describe(value));
            return std::nullopt;
        }
        // The sign is tested before the conversion to unsigned, because -1 would turn into
        // 18446744073709551615 and could pass a check against min. The parser stores non-negative
        // integers as unsigned, so large ones never go through int64_t.
        const bool negative = value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() < 0;
        const uint64_t number = negative ? 0 : value.get<uint64_t>();
        if (negative || number < min || number > max) {
            Fail(path, Describe(value) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
            return std::nullopt;
        }
        return number;
    }

    // A fallback of nullopt makes the field required. Any other fallback is returned as it is,
    // without a check against min and max.
    std::optional<uint64_t> NumberField(const Json& object, const char* name, const std::string& path, uint64_t min,
                                        uint64_t max, std::optional<uint64_t> fallback) {
        const Json* value = Find(object, name);
        if (value == nullptr) {
            if (!fallback) Fail(Member(path, name), "is missing");
            return fallback;
        }
        return Number(*value, Member(path, name), min, max);
    }

    // The result must be tested for having a value, not for being true: an optional that holds
    // false is a success, and nullopt means a fault was recorded. The numbers 0 and 1 are not
    // taken as booleans.
    std::optional<bool> BoolField(const Json& object, const char* name, const std::string& path, bool fallback) {
        const Json* value = Find(object, name);
        if (value == nullptr) return fallback;
        if (!value->is_boolean()) {
            Fail(Member(path, name), "must be true or false, not " + Describe(*value));
            return std::nullopt;
        }
        return value->get<bool>();
    }

    // A string field as UTF-16, without NUL characters (they would end it in the file).
    std::optional<std::u16string> TextField(const Json& object, const char* name, const std::string& path,
                                            bool required) {
        const Json* value = Find(object, name);
        if (value == nullptr) {
            if (required) Fail(Member(path, name), "is missing");
            // An absent optional field counts as empty text, so nullopt is left to mean failure. A
            // required field may still be given as "".
            return required ? std::nullopt : std::optional<std::u16string>(u"");
        }
        if (!value->is_string()) {
            Fail(Member(path, name), "must be a string, not " + Describe(*value));
            return std::nullopt;
        }
        const std::string& utf8 = value->get_ref<const std::string&>();
        if (utf8.find('\0') != std::string::npos) {
            Fail(Member(path, name), "holds a NUL character, which would end it");
            return std::nullopt;
        }
        return Utf8ToUtf16(utf8);
    }

    // A key code: a key name, or a number up to max.
    std::optional<uint32_t> KeyCode(const Json& object, const char* name, const std::string& path, uint64_t max) {
        const Json* value = Find(object, name);
        const std::string at = Member(path, name);
        if (value == nullptr) {
            Fail(at, "is missing");
            return std::nullopt;
        }
        // A name is looked up and its code returned without a test against max; it is 16 bits
        // wide, and the smallest max in use is kMaxU16. A number within max is accepted even if no
        // key name belongs to it.
        if (value->is_string()) {
            const std::optional<uint16_t> code = KeyCodeOfName(value->get_ref<const std::string&>());
            if (!code) Fail(at, Describe(*value) + " is not a key name");
            return code;
        }
        // Tested here although Number tests it too, because the message has to offer a key name as
        // the other choice.
        if (!value->is_number_integer()) {
            Fail(at, "must be a key name or a key code, not " + Describe(*value));
            return std::nullopt;
        }
        const std::optional<uint64_t> code = Number(*value, at, 0, max);
        return code ? std::optional<uint32_t>(static_cast<uint32_t>(*code)) : std::nullopt;
    }

private:
    std::string error_;
};

// What one key record entry says, before it is placed.
struct ReadRecord {
    // Index within the block, from 0 to kRecordsPerBlock - 1; Place combines it with the block
    // number where one index across the blocks is needed.
    int record = 0;
    KeyRecord fields;
    std::optional<std::u16string> text;  // program path or text
    std::string path;                    // of the entry, for later checks
};

// Walks the parsed tree and fills the set, leaving type and range checks to the Reader, which it
// holds by reference and which must outlive it. The two members at the end gather macro ids and
// references during the walk, so an object serves for one Read.
class ConfigurationReader {
public:
    explicit ConfigurationReader(Reader& reader) : r_(reader) {}

    // On false the set and the two outputs may be partly filled and should be dropped; the reason
    // is in the Reader.
    bool Read(const Json& root, ConfigurationSet& set, uint32_t& unusedStringBytes, uint8_t& flag) {
        // The schema and version come before the check for unknown fields, so a file of another
        // format or a newer version is reported as such and not by the first field that is new
        // here.
        if (!r_.IsObject(root, "the file") || !ReadSchema(root)) return false;
        if (!r_.OnlyFields(root, "",
                           {field::kSchema, field::kVersion, field::kFlag, field::kUnusedStringBytes, field::kBlocks,
                            field::kMacros})) {
            return false;
        }
        const auto flagValue = r_.NumberField(root, field::kFlag, "", 0, 1, 0);
        const auto unused = r_.NumberField(root, field::kUnusedStringBytes, "", 0, kMaxUnusedStringBytes, 0);
        if (!flagValue || !unused) return false;
        flag = static_cast<uint8_t>(*flagValue);
        unusedStringBytes = static_cast<uint32_t>(*unused);
        // The image must exist before ReadBlocks writes into it. Whatever the file leaves out
        // keeps the values of this default image, apart from the aux fields that ReadBlock sets.
        set.image = NewDefaultImage();
        // References are checked last because ReadBlocks collects them and they are looked up
        // among the macros. The order of "blocks" and "macros" in the file therefore does not
        // matter.
        return ReadMacros(root, set) && ReadBlocks(root, set) && CheckMacroReferences(set);
    }

private:
    bool ReadSchema(const Json& root) {
        const Json* schema = r_.Find(root, field::kSchema);
        if (schema == nullptr) return r_.Fail(field::kSchema, "is missing");
        if (!schema->is_string() || schema->get_ref<const std::string&>() != kConfigSchemaName) {
            return r_.Fail(field::kSchema, Describe(*schema) + " is not \"" + std::string(kConfigSchemaName) + "\"");
        }
        const Json* version = r_.Find(root, field::kVersion);
        if (version == nullptr) return r_.Fail(field::kVersion, "is missing");
        // A higher number gets its own message, since the file may be correct for a newer program.
        // Other wrong versions, including text and fractions, fall through to Number.
        if (version->is_number_integer() && version->get<int64_t>() > kConfigSchemaVersion) {
            return r_.Fail(field::kVersion, Describe(*version) + " is newer than this tesselctl reads (" +
                                                std::to_string(kConfigSchemaVersion) + ")");
        }
        // With equal bounds, exactly one version passes.
        return r_.Number(*version, field::kVersion, kConfigSchemaVersion, kConfigSchemaVersion).has_value();
    }

    bool ReadMacros(const Json& root, ConfigurationSet& set) {
        const Json* macros = r_.Find(root, field::kMacros);
        if (macros == nullptr) return true;
        if (!r_.IsArray(*macros, field::kMacros, kMaxMacros, "macros")) return false;
        // Sized once before the loop, so the reference handed to ReadMacro stays valid and the
        // records keep the order of the file.
        set.macros.resize(macros->size());
        for (std::size_t i = 0; i < macros->size(); ++i) {
            if (!ReadMacro((*macros)[i], Element(field::kMacros, i), set.macros[i])) return false;
        }
        return true;
    }

    bool ReadMacro(const Json& entry, const std::string& path, MacroRecord& macro) {
        if (!r_.IsObject(entry, path) ||
            !r_.OnlyFields(entry, path, {field::kId, field::kName, field::kPlayCount, field::kNew, field::kSteps})) {
            return false;
        }
        const auto id = r_.NumberField(entry, field::kId, path, 1, kMaxMacros, std::nullopt);
        if (!id) return false;
        // Keys refer to macros by id, so two macros with one id would make the reference
        // ambiguous. The map keeps the path of the first, which lets the message point to it, as
        // in "2 is already the id of macros[0]".
        const auto earlier = macroPaths_.find(static_cast<uint16_t>(*id));
        if (earlier != macroPaths_.end()) {
            return r_.Fail(Member(path, field::kId), std::to_string(*id) + " is already the id of " + earlier->second);
        }
        macroPaths_.emplace(static_cast<uint16_t>(*id), path);
        const auto name = r_.TextField(entry, field::kName, path, false);
        const auto playCount =
            r_.NumberField(entry, field::kPlayCount, path, kMinPlayCount, kMaxPlayCount, kMinPlayCount);
        const auto isNew = r_.BoolField(entry, field::kNew, path, false);
        if (!name || !playCount || !isNew) return false;
        // The length counts UTF-16 units, so a character outside the basic plane, such as an
        // emoji, counts as two. It is tested before SetMacroName so that a long name is refused
        // rather than handed on.
        if (name->size() > static_cast<std::size_t>(kMaxMacroNameLength)) {
            return r_.Fail(Member(path, field::kName), "is " + std::to_string(name->size()) +
                                                           " characters long; a macro name has at most " +
                                                           std::to_string(kMaxMacroNameLength));
        }
        macro.macroId = static_cast<uint16_t>(*id);
        SetMacroName(macro, *name);
        macro.playCount = static_cast<uint8_t>(*playCount);
        macro.isNew = *isNew ? 1 : 0;
        return ReadSteps(entry, path, macro);
    }

    // A macro without "steps" is accepted, and its stepCount stays as ReadMacros created it.
    bool ReadSteps(const Json& entry, const std::string& path, MacroRecord& macro) {
        const Json* steps = r_.Find(entry, field::kSteps);
        if (steps == nullptr) return true;
        const std::string at = Member(path, field::kSteps);
        if (!r_.IsArray(*steps, at, kMaxMacroSteps, "steps")) return false;
        for (std::size_t i = 0; i < steps->size(); ++i) {
            if (!ReadStep((*steps)[i], Element(at, i), macro.steps[i])) return false;
        }
        // Set after the loop, so the count covers steps that have been read in full. It equals the
        // array length, which IsArray has limited to kMaxMacroSteps.
        macro.stepCount = static_cast<uint16_t>(steps->size());
        return true;
    }

    // A step is judged on its own: a press with no matching release later in the macro is
    // accepted.
    bool ReadStep(const Json& entry, const std::string& path, MacroStep& step) {
        if (!r_.IsObject(entry, path) || !r_.OnlyFields(entry, path, {field::kKey, field::kAction, field::kDelay})) {
            return false;
        }
        const auto code = r_.KeyCode(entry, field::kKey, path, kMaxU16);
        if (!code) return false;
        const Json* action = r_.Find(entry, field::kAction);
        const std::string actionPath = Member(path, field::kAction);
        if (action == nullptr) return r_.Fail(actionPath, "is missing");
        // A JSON value that is not a string compares unequal to both words, so a number or null
        // gets the same message as a wrong word. The comparison is case-sensitive.
        if (*action != field::kPress && *action != field::kRelease) {
            return r_.Fail(actionPath, "must be \"press\" or \"release\", not " + Describe(*action));
        }
        const auto delay = r_.NumberField(entry, field::kDelay, path, 0, kMaxU32, 0);
        if (!delay) return false;
        step.keyCode = static_cast<uint16_t>(*code);
        step.action = *action == field::kPress ? kActionPress : kActionRelease;
        step.delay = static_cast<uint32_t>(*delay);
        return true;
    }

    // Position in the array decides which block an entry describes. A shorter array, or none,
    // leaves the remaining blocks as they are in the default image.
    bool ReadBlocks(const Json& root, ConfigurationSet& set) {
        const Json* blocks = r_.Find(root, field::kBlocks);
        if (blocks == nullptr) return true;
        if (!r_.IsArray(*blocks, field::kBlocks, kProfileBlockCount, "blocks")) return false;
        for (std::size_t b = 0; b < blocks->size(); ++b) {
            if (!ReadBlock((*blocks)[b], static_cast<int>(b), set)) return false;
        }
        return true;
    }

    bool ReadBlock(const Json& entry, int block, ConfigurationSet& set) {
        const std::string path = Element(field::kBlocks, static_cast<std::size_t>(block));
        if (!r_.IsObject(entry, path) ||
            !r_.OnlyFields(entry, path, {field::kBlock, field::kGKeyIdentities, field::kKeys})) {
            return false;
        }
        const auto number =
            r_.NumberField(entry, field::kBlock, path, 0, kProfileBlockCount - 1, static_cast<uint64_t>(block));
        if (!number) return false;
        // The "block" field confirms the position and cannot change it. If the second entry says
        // 2, the import stops with "says 2, but this is block 1", which catches entries that were
        // reordered or removed by hand.
        if (*number != static_cast<uint64_t>(block)) {
            return r_.Fail(Member(path, field::kBlock), "says " + std::to_string(*number) + ", but this is block " +
                                                            std::to_string(block) + " (blocks go in order 0..3)");
        }
        const auto identities = r_.BoolField(entry, field::kGKeyIdentities, path, UsualGKeyIdentities(block));
        if (!identities) return false;
        std::span<KeyRecord, kRecordsPerBlock> records = set.image->Block(block);
        // Runs over the whole block before any key is placed, because the usual aux depends on the
        // identities flag and records the file does not list need it too. After the loop over the
        // keys it would overwrite the aux values they give.
        for (int record = 0; record < kRecordsPerBlock; ++record) records[record].aux = UsualAux(record, *identities);
        const Json* keys = r_.Find(entry, field::kKeys);
        if (keys == nullptr) return true;
        const std::string keysPath = Member(path, field::kKeys);
        if (!r_.IsArray(*keys, keysPath, kRecordsPerBlock, "keys")) return false;
        // Keyed by record index and not by the text in the file, so one key given as "Esc" and
        // again as "esc", or once by name and once by "record", is still found to be a duplicate.
        std::map<int, std::string> seen;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            ReadRecord read;
            read.path = Element(keysPath, i);
            if (!ReadKeyRecord((*keys)[i], *identities, read)) return false;
            // emplace leaves an existing entry in place, so on a duplicate earlier points to the
            // path of the first mention.
            const auto [earlier, fresh] = seen.emplace(read.record, read.path);
            if (!fresh) return r_.Fail(read.path, "is the same key as " + earlier->second);
            Place(read, block, set);
        }
        return true;
    }

    // Called once the entry has passed its own checks and the duplicate test, so the record is
    // replaced as a whole.
    void Place(const ReadRecord& read, int block, ConfigurationSet& set) {
        set.image->Record(block, read.record) = read.fields;
        // The macro's existence cannot be settled here, so the id and the path of the key are kept
        // for CheckMacroReferences.
        if (read.fields.kind == KindMacro) macroReferences_.push_back({read.fields.value, read.path});
        // Texts are indexed across the blocks: record 5 of block 2 has index 2 * kRecordsPerBlock
        // + 5. The test is for presence, so an empty text is passed on as well.
        if (read.text) SetKeyPath(set, block * kRecordsPerBlock + read.record, *read.text);
    }

    bool ReadRecordName(const Json& entry, const std::string& path, int& record) {
        const Json* name = r_.Find(entry, field::kKey);
        const Json* number = r_.Find(entry, field::kRecord);
        // The two null tests are equal when both fields are absent and when both are given, so one
        // comparison refuses both cases.
        if ((name == nullptr) == (number == nullptr)) {
            return r_.Fail(path, "needs either \"key\" (the key's name) or \"record\" (its number), not both");
        }
        // A number can address any record of the block, including those that RecordOfName finds no
        // name for.
        if (number != nullptr) {
            const auto value = r_.Number(*number, Member(path, field::kRecord), 0, kRecordsPerBlock - 1);
            record = value ? static_cast<int>(*value) : 0;
            return value.has_value();
        }
        // A value that is not a string takes the same path as an unknown name, and the message
        // shows it as written.
        const std::optional<int> found =
            name->is_string() ? RecordOfName(name->get_ref<const std::string&>()) : std::nullopt;
        if (!found) return r_.Fail(Member(path, field::kKey), Describe(*name) + " is not a key name");
        record = *found;
        return true;
    }

    bool ReadKind(const Json& entry, const std::string& path, uint16_t& kind) {
        const Json* value = r_.Find(entry, field::kKind);
        const std::string at = Member(path, field::kKind);
        if (value == nullptr) return r_.Fail(at, "is missing");
        // Kind names must match exactly, unlike key names, where case is ignored.
        const std::optional<uint16_t> found =
            value->is_string() ? KindOfName(value->get_ref<const std::string&>()) : std::nullopt;
        if (!found) return r_.Fail(at, Describe(*value) + " is not a kind (" + KindNameList() + ")");
        kind = *found;
        return true;
    }

    // No fields but the name, the kind, the switch flag and those of the kind.
    bool OnlyFieldsOfKind(const Json& entry, const std::string& path, uint16_t kind) {
        // at throws if the kind has no entry, so KindFields has to cover each kind that KindOfName
        // can return.
        const std::set<std::string>& own = KindFields().at(kind);
        for (const auto& [name, value] : entry.items()) {
            if (name == field::kKey || name == field::kRecord || name == field::kKind || name == field::kSwitchFlag ||
                own.count(name) != 0) {
                continue;
            }
            // On a macro key, "sends" is said not to belong to that kind, while a misspelt "sned"
            // is an unknown field.
            return r_.Fail(Member(path, Shown(name)), IsFieldOfSomeKind(name) ? "does not belong to a key of kind \"" +
                                                                                    std::string(KindName(kind)) + "\""
                                                                              : "unknown field");
        }
        return true;
    }

    // Expects read.path to be set by the caller and fills in the rest of read; the image is not
    // touched until Place.
    bool ReadKeyRecord(const Json& entry, bool identities, ReadRecord& read) {
        const std::string& path = read.path;
        uint16_t kind = KindDefault;
        // The order matters: the record index is needed for the usual aux below, and the kind must
        // be known before the fields can be checked against it.
        if (!r_.IsObject(entry, path) || !ReadRecordName(entry, path, read.record) || !ReadKind(entry, path, kind) ||
            !OnlyFieldsOfKind(entry, path, kind)) {
            return false;
        }
        KeyRecord& f = read.fields;
        f.kind = kind;
        const auto aux = ReadAux(entry, path, kind, UsualAux(read.record, identities));
        const auto switchFlag = r_.NumberField(entry, field::kSwitchFlag, path, 0, kMaxU32, 0);
        if (!aux || !switchFlag) return false;
        f.aux = static_cast<uint16_t>(*aux);
        f.switchFlag = static_cast<uint32_t>(*switchFlag);
        return ReadValue(entry, path, read);
    }

    // The aux field: a play count on a macro key, or the raw value (on a macro key, one that is no play count).
    std::optional<uint64_t> ReadAux(const Json& entry, const std::string& path, uint16_t kind, uint16_t usual) {
        // On other kinds playCount has already been refused by OnlyFieldsOfKind, so the kind test
        // here just keeps their aux on the raw path. A macro key with neither field gets the usual
        // aux.
        if (kind == KindMacro && r_.Find(entry, field::kPlayCount) != nullptr) {
            if (r_.Find(entry, field::kAux) != nullptr) {
                r_.Fail(Member(path, field::kAux), "cannot be given with playCount, which is stored in the same place");
                return std::nullopt;
            }
            // playCount is known to be present, so the fallback is not used and the result is
            // within the play count range or nullopt.
            return r_.NumberField(entry, field::kPlayCount, path, kMinPlayCount, kMaxPlayCount, usual);
        }
        return r_.NumberField(entry, field::kAux, path, 0, kMaxU16, usual);
    }

    // The kind's own field.
    bool ReadValue(const Json& entry, const std::string& path, ReadRecord& read) {
        KeyRecord& f = read.fields;
        // Starts as 0 rather than empty, because nullopt means failure below. Kinds without a
        // field of their own, and those whose content is text, end up storing 0.
        std::optional<uint64_t> value = 0;
        switch (f.kind) {
            case KindKey: {
                const auto code = r_.KeyCode(entry, field::kSends, path, kMaxU32);
                value = code ? std::optional<uint64_t>(*code) : std::nullopt;
                break;
            }
            case KindProgram:
            case KindText:
                // The text travels in read.text and not in the record, and Place hands it to the
                // set. A missing field fails here, since both kinds require one.
                read.text = r_.TextField(entry, f.kind == KindProgram ? field::kPath : field::kText, path, true);
                if (!read.text) return false;
                break;
            // Checks the range alone; whether a macro has this id is decided after the blocks are
            // read.
            case KindMacro: value = r_.NumberField(entry, field::kMacro, path, 1, kMaxMacros, std::nullopt); break;
            case KindMedia: value = ReadMedia(entry, path); break;
            case KindFunction: {
                // The file counts from kFirstDeviceFunctionNumber while the record counts from 0,
                // so the first function is stored as 0 and the last as kDeviceFunctionCount - 1.
                // The range check comes first, which keeps the subtraction from wrapping.
                const auto number = r_.NumberField(entry, field::kFunction, path, kFirstDeviceFunctionNumber,
                                                   kLastDeviceFunctionNumber, std::nullopt);
                value = number ? std::optional<uint64_t>(*number - kFirstDeviceFunctionNumber) : std::nullopt;
                break;
            }
            default: break;
        }
        if (!value) return false;
        f.value = static_cast<uint32_t>(*value);
        return true;
    }

    // The result is a position in MediaFunctionList, not a key code. The file has to give the
    // name; a bare index is refused.
    std::optional<uint64_t> ReadMedia(const Json& entry, const std::string& path) {
        const Json* value = r_.Find(entry, field::kMedia);
        const std::string at = Member(path, field::kMedia);
        if (value == nullptr) {
            r_.Fail(at, "is missing");
            return std::nullopt;
        }
        const std::optional<uint32_t> index =
            value->is_string() ? MediaFunctionOfName(value->get_ref<const std::string&>()) : std::nullopt;
        if (!index) r_.Fail(at, Describe(*value) + " is not a media function (" + MediaFunctionNameList() + ")");
        return index;
    }

    // Goes through the references in the order the keys were read and stops at the first id
    // without a macro. If the file has no macros, any macro key fails here.
    bool CheckMacroReferences(const ConfigurationSet& set) {
        for (const auto& [id, path] : macroReferences_) {
            if (FindMacroById(set.macros, static_cast<uint16_t>(id)) == nullptr) {
                return r_.Fail(Member(path, field::kMacro), "no macro has the id " + std::to_string(id));
            }
        }
        return true;
    }

    Reader& r_;
    std::map<uint16_t, std::string> macroPaths_;                     // macro id -> where it was given
    std::vector<std::pair<uint32_t, std::string>> macroReferences_;  // macro ids that keys name, and where
};

// Carries the repeated name from ParseGuard out of the parser to Parse, which puts it in the
// message.
struct TwiceGiven {
    std::string name;
};

// Watches the parse: refuses nesting deeper than the schema could need before it is built, and a field given
// twice in one object (the parser would keep one of the two without a word).
class ParseGuard {
public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // Throwing ends the parse at once. Returning false would make the parser drop this
                // value and carry on with the rest of the input.
                if (depth >= kMaxJsonDepth) throw TooDeep{};
                // Arrays get no entry, so the last element remains the innermost open object, and
                // a field that follows a nested array is checked against the right names.
                if (event == Json::parse_event_t::object_start) names_.emplace_back();
                break;
            case Json::parse_event_t::key:
                // insert reports false when the name is already there. The same name in two
                // different objects is fine, as each has its own set.
                if (!names_.back().insert(parsed.get<std::string>()).second)
                    throw TwiceGiven{parsed.get<std::string>()};
                break;
            case Json::parse_event_t::object_end: names_.pop_back(); break;
            default: break;
        }
        return true;
    }

private:
    std::vector<std::set<std::string>> names_;  // the field names of each object being read, innermost last
};

// The callback's own exceptions are not derived from Json::exception, so they keep their specific
// messages and do not end up as syntax errors. Empty input is a syntax error like any other.
std::optional<Json> Parse(std::string_view text, std::string& error) {
    try {
        return Json::parse(text.begin(), text.end(), ParseGuard());
    } catch (const TooDeep&) {
        error = "nested deeper than a configuration is (" + std::to_string(kMaxJsonDepth) + " levels)";
    } catch (const TwiceGiven& twice) {
        error = "the field " + Json(twice.name).dump(-1, ' ', false, Json::error_handler_t::replace) +
                " is given twice in one object";
    } catch (const Json::exception& e) {  // a syntax error, or a number too large for any number type
        std::string what = e.what();
        // The library starts its messages with a tag such as "[json.exception.parse_error.101] ".
        // Skipping past "] " leaves the readable part, with the position of the fault; a message
        // without the tag is shown whole.
        const std::size_t start = what.find("] ");
        error = "not valid JSON: " + (start == std::string::npos ? what : what.substr(start + 2));
    } catch (const std::bad_alloc&) {
        error = "there is not enough memory to read it";
    }
    return std::nullopt;
}

// Used as a plain byte range, with no text meaning and no ownership. An empty vector may hand over
// a null pointer, which is allowed with a size of 0.
std::string_view BytesOf(const void* data, std::size_t size) { return {static_cast<const char*>(data), size}; }

// The file form of a set, as SaveImageFile writes it.
std::vector<uint8_t> FileBytes(ConfigurationSet& set, uint32_t unusedStringBytes, uint8_t flag) {
    // A 32-bit sum, so the caller must first have checked the total size, as ImportConfiguration
    // does.
    const uint32_t areaSize = set.keyPathTotal + unusedStringBytes;
    // The header lies in the image, so it has to be filled in before the loop below copies the
    // image's bytes. The file is then the image, the macro records and the text area, in that
    // order.
    FillImageHeader(*set.image, set.MacroCount(), areaSize, flag);
    const std::vector<uint8_t> area = PackKeyPaths(set.image->keyTable, set.keyPaths, areaSize);
    std::vector<uint8_t> bytes;
    bytes.reserve(kImageSize + set.macros.size() * kMacroRecordSize + area.size());
    for (const std::string_view piece :
         {BytesOf(set.image.get(), kImageSize), BytesOf(set.macros.data(), set.macros.size() * kMacroRecordSize),
          BytesOf(area.data(), area.size())}) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

}  // namespace

// Goes from text to tree to set to bytes, and each stage starts only if the one before succeeded.
// fileBytes is assigned at the very end, so a failed import leaves the caller's vector unchanged.
bool ImportConfiguration(std::string_view json, std::vector<uint8_t>& fileBytes, std::string& error) {
    // Repeated here for callers that did not get the text through ReadFileWhole. The shift by 20
    // turns bytes into MiB for the message.
    if (json.size() > kMaxConfigJsonSize) {
        error = "larger than a configuration file can be (" + std::to_string(kMaxConfigJsonSize >> 20) + " MiB)";
        return false;
    }
    const std::optional<Json> root = Parse(json, error);
    if (!root) return false;
    Reader reader;
    ConfigurationReader configuration(reader);
    ConfigurationSet set;
    uint32_t unusedStringBytes = 0;
    uint8_t flag = 0;
    if (!configuration.Read(*root, set, unusedStringBytes, flag)) {
        error = reader.Error();
        return false;
    }
    // The addition is widened to 64 bits first: 0xFFFFFFFF + 1 would be 0 in 32 bits and pass.
    // FileBytes depends on this check for its own 32-bit sum.
    if (ImageTotalSize(set.MacroCount(), set.keyPathTotal + uint64_t{unusedStringBytes}) > kMaxU32) {
        error = "the texts make the configuration larger than a file can be (4 GiB)";
        return false;
    }
    fileBytes = FileBytes(set, unusedStringBytes, flag);
    return true;
}

}  // namespace tessel
