// Configurations as JSON: files written by the program go to JSON and back byte for byte; faulty JSON is refused
// with the field named; bytes the JSON form does not carry stop the export instead of being lost.
#include "profiles/config_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "config/config_locks.h"
#include "config/image_file.h"
#include "config/key_codes.h"
#include "config/utf16_text.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using Json = nlohmann::ordered_json;

// Takes a key's code, not a record index, and returns a reference into the image, so the set must
// already hold one, as a set from NewSet does. Assigning through it changes the image in place.
KeyRecord& At(ConfigurationSet& set, int block, uint16_t code) { return set.image->Record(block, RecordIndexOf(code)); }

// Makes a key carry a string. The kind goes into the record, while the string is stored under an
// index that runs through all blocks: with 512 records to a block, A (record 30) in block 1 has
// the index 512 + 30 = 542. The record's other fields stay as they were.
void SetText(ConfigurationSet& set, int block, uint16_t code, uint16_t kind, const std::string& text) {
    At(set, block, code).kind = kind;
    SetKeyPath(set, block * kRecordsPerBlock + RecordIndexOf(code), Utf8ToUtf16(text));
}

// Builds a macro whose steps follow from their index, so a lost or swapped step shows up in a
// comparison. Step 0 presses code 0x10 (Q) with delay 0, step 1 releases 0x11 with delay 10, and
// step 26 is back at 0x10 with delay 260. The steps are written straight into the record's own
// storage, so the count must not exceed kMaxMacroSteps.
MacroRecord Macro(uint16_t id, const std::string& name, int steps, uint8_t playCount = 1) {
    MacroRecord m;
    m.macroId = id;
    m.playCount = playCount;
    SetMacroName(m, Utf8ToUtf16(name));
    m.stepCount = static_cast<uint16_t>(steps);
    for (int i = 0; i < steps; ++i) {
        m.steps[i] = {static_cast<uint32_t>(10 * i), static_cast<uint16_t>(0x10 + i % 26),
                      static_cast<uint16_t>(i % 2 == 0 ? kActionPress : kActionRelease)};
    }
    return m;
}

// The starting point of the sets below. The image has to be in place before At or SetText is used,
// because At reaches through it.
ConfigurationSet NewSet() {
    ConfigurationSet set;
    set.image = NewDefaultImage();
    return set;
}

// Every kind of key function, in all four blocks, with the fields that only some records have.
ConfigurationSet EveryKeyKind() {
    // The braces fill a record in the order kind, aux, value and two further fields. What aux
    // means depends on the kind: for a macro key it can be a play count.
    ConfigurationSet set = NewSet();
    At(set, 0, 0x01E) = {KindKey, 0, 0x010, 0, 0};  // A sends Q
    At(set, 0, 0x030) = {KindKey, 0, 0x055, 0, 0};  // B sends a code without a name
    SetText(set, 0, 0x03B, KindProgram, "/usr/bin/firefox --new-window");
    SetText(set, 0, 0x03C, KindText, "line one\nsays \"hi\"\t\\");
    At(set, 0, 0x001).kind = KindDisabled;
    // The value is a position in the list of media functions, counted from 0; the export writes
    // the name found there, here "Volume up".
    At(set, 0, 0x01D) = {KindMedia, 0, 6, 0, 0};          // Left Ctrl: volume up
    // Stored numbers count from 0 but the JSON counts from 1, so the 10 here is expected as
    // "function": 11, the top of the range 1..11 that import accepts.
    At(set, 0, 0x11D) = {KindFunction, 0, 10, 0, 0};      // Right Ctrl: the last device function
    At(set, 0, 0x02E).switchFlag = 1;                     // C does its default, in switch mode
    set.image->Record(0, 256) = {KindMacro, 3, 1, 0, 0};  // G1 of bank A plays macro 1, 3 times
    // Record 273 is slot 17 counted from record 256, so the identity in aux is that of the same G
    // key.
    set.image->Record(0, 273) = {KindStopMacro, GKeyIdentity(17), 0, 0, 0};
    set.image->Record(0, 257).aux = 7;  // G2 with an aux of its own
    ResetProfileBlock(set.image->Block(1));
    At(set, 1, 0x039) = {KindKey, 0, 0x161, 0, 0};  // Space: wheel up
    // An empty string on a text key, so that the round trip also covers a text with nothing in it.
    SetText(set, 1, 0x137, KindText, "");
    // Record 300 lies past the last G key record, 273, and has no name. The export must therefore
    // identify it by "record": 300 instead of by "key".
    set.image->Record(2, 300) = {KindKey, 0, 0x01E, 0, 0};              // a record of no key
    set.image->Record(2, 0x55) = {KindDisabled, 0, 0, 0, 0};            // a key record of no named key
    // 0x20000 does not fit in 16 bits, so it cannot be looked up as a key code and has to travel
    // as a plain number.
    At(set, 3, 0x00F) = {KindKey, 0, 0x20000, 0, 0};                    // a value beyond the key codes
    // GKeyIdentity(9) is 4865, above the largest play count of 255, so the export writes it as
    // "aux": 4865, whereas the 3 of G1 in bank A becomes "playCount": 3.
    set.image->Record(3, 265) = {KindMacro, GKeyIdentity(9), 2, 0, 0};  // G1 of bank B: an aux that is no play count
    // Both ids are needed by the G keys above: import refuses a key whose macro id is not in the
    // list.
    set.macros = {Macro(1, "Hello", 2, 2), Macro(2, "Copy", 4)};
    set.macros[1].isNew = 1;
    return set;
}

// Fills the macro list to its limit. Ids run from 100 down to 1, step counts from 0 to 6, and play
// counts from 1 to 199, which still fits in a byte. Macro i is played by record 2 + i of block i %
// 3, so references are spread over three blocks.
ConfigurationSet HundredMacros() {
    ConfigurationSet set = NewSet();
    for (int i = 0; i < kMaxMacros; ++i) {
        const auto id = static_cast<uint16_t>(kMaxMacros - i);  // list order is not id order
        set.macros.push_back(Macro(id, "Macro " + std::to_string(id), i % 7, static_cast<uint8_t>(1 + i * 2)));
        At(set, i % 3, KeyCodeOfRecord(2 + i)) = {KindMacro, 0, id, 0, 0};
    }
    // Entry 42 has the id 100 - 42 = 58. The id is kept while the rest is replaced, because record
    // 44 of block 0 already plays macro 58. The new macro has the largest step count and play
    // count at once.
    set.macros[42] = Macro(set.macros[42].macroId, "Longest", kMaxMacroSteps, 255);
    return set;
}

// Names exactly at the limit of 249 characters, once in ASCII and once in Chinese. The Chinese
// name takes 3 * 249 = 747 bytes in UTF-8 but 249 units in UTF-16, so a limit counted in UTF-8
// bytes would wrongly refuse it. The long path and text exercise the string area in two different
// blocks.
ConfigurationSet LongNames() {
    ConfigurationSet set = NewSet();
    std::string chinese;
    for (int i = 0; i < kMaxMacroNameLength; ++i) chinese += "长";
    set.macros = {Macro(1, std::string(kMaxMacroNameLength, 'n'), 1), Macro(2, chinese, 0)};
    SetText(set, 0, 0x03B, KindProgram, "/opt/" + std::string(4000, 'p'));
    SetText(set, 2, 0x03C, KindText, std::string(10000, 't'));
    return set;
}

// The emoji lies outside the 16-bit range: it is four bytes in UTF-8 and a surrogate pair in
// UTF-16, so both conversions must handle pairs. The ids 7 and 8 also differ from the macros'
// places in the list, 0 and 1, which shows that the key's reference goes by id.
ConfigurationSet ChineseTexts() {
    ConfigurationSet set = NewSet();
    set.macros = {Macro(7, "复制 粘贴", 3), Macro(8, "繁體中文 🙂", 1)};
    SetText(set, 0, 0x03B, KindProgram, "/home/用户/程序");
    SetText(set, 1, 0x03C, KindText, "你好，世界 🙂");
    At(set, 1, 0x01E) = {KindMacro, 0, 8, 0, 0};
    return set;
}

// A string kept for a key that no longer carries one: the area keeps its room, unused.
ConfigurationSet StringSlack() {
    ConfigurationSet set = NewSet();
    SetText(set, 0, 0x03B, KindText, "kept");
    SetText(set, 0, 0x03C, KindText, "dropped");
    // Overwrites the whole record after SetText has stored the string, so the kind no longer calls
    // for one. Done the other way round, SetText would make it a text key again.
    At(set, 0, 0x03C) = {KindKey, 0, 0x010, 0, 0};
    return set;
}

// Saves a set through the program's own writer and returns the file's bytes, so the tests start
// from real files and not from hand-built ones. The set is taken by value and moved into the
// structure the writer expects. The bytes are read while the temporary folder still exists. A
// failed save is noted with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
std::vector<uint8_t> SavedBytes(ConfigurationSet set) {
    test::TempFolder folder;
    ConfigSets sets;
    sets.WorkingConfig = std::move(set);
    const std::string path = folder.File("saved.fwc");
    EXPECT_EQ(SaveImageFile(sets, path, true), 1);
    return test::ReadBytes(path);
}

// The bytes of a configuration file as CreateImageFile makes it, with nothing set by the test.
std::vector<uint8_t> EmptyFile() {
    test::TempFolder folder;
    const std::string path = folder.File("empty.fwc");
    EXPECT_EQ(CreateImageFile(path), 1);
    return test::ReadBytes(path);
}

// Recomputes the header's checksum. It must run after the last change to a header byte, and the
// vector must hold at least kImageHeaderSize bytes, because the span is built from the bare
// pointer without a check.
void StampHeader(std::vector<uint8_t>& bytes) {
    bytes[kHeaderChecksum] = HeaderChecksum(std::span<const uint8_t, kImageHeaderSize>(bytes.data(), kImageHeaderSize));
}

// Works on its own copy, so the caller's bytes stay as they are. The flag lies in the header,
// which is why the checksum is stamped again after it is set.
std::vector<uint8_t> WithFlag(std::vector<uint8_t> bytes) {
    bytes[kHeaderFlag] = 1;
    StampHeader(bytes);
    return bytes;
}

// Exports bytes that are expected to be exportable. A failure marks the test as failed with the
// exporter's message but does not stop it; the caller then gets whatever text is there.
std::string Exported(const std::vector<uint8_t>& bytes) {
    std::string json;
    std::string error;
    EXPECT_TRUE(ExportConfiguration(bytes, json, error)) << error;
    return json;
}

TEST(ConfigJson, FilesGoToJsonAndBackByteForByte) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cases are built before the loop, so a failure to save one of them is reported without a
    // case name.
    const Case cases[] = {
        {"empty", EmptyFile()},
        {"every key kind", SavedBytes(EveryKeyKind())},
        {"100 macros", SavedBytes(HundredMacros())},
        {"long names", SavedBytes(LongNames())},
        {"Chinese texts", SavedBytes(ChineseTexts())},
        {"string area with unused room", SavedBytes(StringSlack())},
        {"flag 1", WithFlag(SavedBytes(EveryKeyKind()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = Exported(c.bytes);
        std::vector<uint8_t> back;
        std::string error;
        // ASSERT ends the whole test here, since there would be no imported bytes to compare; the
        // cases after it are then not run.
        ASSERT_TRUE(ImportConfiguration(json, back, error)) << error;
        // Compared with == inside EXPECT_TRUE so that a mismatch prints the short message and not
        // two whole files.
        EXPECT_TRUE(back == c.bytes) << "the file changed on its way through JSON";
        EXPECT_EQ(Exported(back), json);
    }
}

TEST(ConfigJson, KeysAndMacrosReadByNameOneLineEach) {
    const std::string json = Exported(SavedBytes(EveryKeyKind()));
    // The lines are searched for as exact text, so spacing and the order of the fields are part of
    // what is tested. The raw strings need the delimiter j because names such as "G1 (bank A)"
    // contain a parenthesis followed by a quote, which would end a plain raw string.
    for (const char* line : {
             R"j({ "key": "A", "kind": "key", "sends": "Q" })j",
             R"j({ "key": "B", "kind": "key", "sends": 85 })j",
             R"j({ "key": "F1", "kind": "program", "path": "/usr/bin/firefox --new-window" })j",
             R"j({ "key": "F2", "kind": "text", "text": "line one\nsays \"hi\"\t\\" })j",
             R"j({ "key": "Left Ctrl", "kind": "media", "media": "Volume up" })j",
             R"j({ "key": "Right Ctrl", "kind": "function", "function": 11 })j",
             R"j({ "key": "C", "kind": "default", "switchFlag": 1 })j",
             R"j({ "key": "G1 (bank A)", "kind": "macro", "macro": 1, "playCount": 3 })j",
             R"j({ "key": "G2 (bank A)", "kind": "default", "aux": 7 })j",
             R"j({ "key": "Space", "kind": "key", "sends": "Wheel up" })j",
             R"j({ "record": 300, "kind": "key", "sends": "A" })j",
             R"j({ "record": 85, "kind": "disabled" })j",
             R"j({ "key": "G1 (bank B)", "kind": "macro", "macro": 2, "aux": 4865 })j",
             R"j({ "key": "Q", "action": "press", "delay": 0 })j",
             R"j("new": true)j",
         }) {
        EXPECT_NE(json.find(line), std::string::npos) << line << " not in\n" << json;
    }
}

// A small valid configuration that each refusal case spoils in one place.
Json ValidJson() {
    // The cases below address this by position: in block 0, keys[0] is A, keys[1] is G1 and
    // keys[2] is F1. The second block leaves out "block", so its place alone makes it block 1. G1
    // plays macro 1, so changing either id would break the reference too.
    return Json::parse(R"j({
      "schema": "tessel-config", "version": 1,
      "blocks": [
        { "block": 0, "keys": [
          { "key": "A", "kind": "key", "sends": "Q" },
          { "key": "G1 (bank A)", "kind": "macro", "macro": 1, "playCount": 2 },
          { "key": "F1", "kind": "text", "text": "hi" } ] },
        { "keys": [ { "key": "Esc", "kind": "media", "media": "Mute" } ] }
      ],
      "macros": [ { "id": 1, "name": "Hello", "playCount": 1,
                    "steps": [ { "key": "A", "action": "press", "delay": 10 } ] } ]
    })j");
}

// Each case spoils a fresh copy of the valid configuration, and import must fail with a message
// that starts with the path of the field at fault, such as blocks[0].keys[0].sends. The output
// bytes must stay as they were.
TEST(ConfigJson, FaultyJsonIsRefusedNamingTheFieldAndWritingNothing) {
    struct Case {
        const char* name;
        std::function<void(Json&)> spoil;
        std::string error;  // the start of the one-line message
    };
    // One character over the limit: 249 + 1 = 250.
    const std::string tooLongName(kMaxMacroNameLength + 1, 'x');
    const Case cases[] = {
        {"wrong schema", [](Json& j) { j["schema"] = "tessel-dump"; },
         R"j(schema: "tessel-dump" is not "tessel-config")j"},
        {"newer version", [](Json& j) { j["version"] = 2; }, "version: 2 is newer than this tesselctl reads (1)"},
        {"no version", [](Json& j) { j.erase("version"); }, "version: is missing"},
        {"unknown top field", [](Json& j) { j["colour"] = 1; }, "colour: unknown field"},
        {"field name that would break the line", [](Json& j) { j["blocks"][0]["a\nb"] = 1; },
         R"j(blocks[0]."a\nb": unknown field)j"},
        {"flag out of range", [](Json& j) { j["flag"] = 2; }, "flag: 2 is outside 0..1"},
        {"five blocks",
         [](Json& j) {
             j["blocks"] = Json::array({{}, {}, {}, {}, {}});
         },
         "blocks: 5 blocks; there can be at most 4"},
        {"block out of order", [](Json& j) { j["blocks"][1]["block"] = 2; }, "blocks[1].block: says 2"},
        {"unknown key name", [](Json& j) { j["blocks"][0]["keys"][0]["key"] = "Fn9"; },
         R"j(blocks[0].keys[0].key: "Fn9" is not a key name)j"},
        {"key and record", [](Json& j) { j["blocks"][0]["keys"][0]["record"] = 30; },
         R"j(blocks[0].keys[0]: needs either "key")j"},
        {"record out of range",
         [](Json& j) {
             // The whole key is replaced, because adding "record" beside "key" would be refused
             // for giving both, as an earlier case shows.
             j["blocks"][0]["keys"][0] = {{"record", 512}, {"kind", "disabled"}};
         },
         "blocks[0].keys[0].record: 512 is outside 0..511"},
        {"same key twice", [](Json& j) { j["blocks"][0]["keys"][2]["key"] = "a"; },
         "blocks[0].keys[2]: is the same key as blocks[0].keys[0]"},
        {"unknown kind", [](Json& j) { j["blocks"][0]["keys"][0]["kind"] = "maco"; },
         R"j(blocks[0].keys[0].kind: "maco" is not a kind (default, disabled, key, program, macro, stop-macro, text, media, function))j"},
        {"kind as a number", [](Json& j) { j["blocks"][0]["keys"][0]["kind"] = 2; },
         "blocks[0].keys[0].kind: 2 is not a kind"},
        {"missing key to send", [](Json& j) { j["blocks"][0]["keys"][0].erase("sends"); },
         "blocks[0].keys[0].sends: is missing"},
        {"unknown key to send", [](Json& j) { j["blocks"][0]["keys"][0]["sends"] = "Qq"; },
         R"j(blocks[0].keys[0].sends: "Qq" is not a key name)j"},
        {"negative key code", [](Json& j) { j["blocks"][0]["keys"][0]["sends"] = -1; },
         "blocks[0].keys[0].sends: -1 is outside 0..4294967295"},
        {"field of another kind", [](Json& j) { j["blocks"][0]["keys"][1]["sends"] = "Q"; },
         R"j(blocks[0].keys[1].sends: does not belong to a key of kind "macro")j"},
        {"unknown key field", [](Json& j) { j["blocks"][0]["keys"][0]["colour"] = "red"; },
         "blocks[0].keys[0].colour: unknown field"},
        {"macro id out of range", [](Json& j) { j["blocks"][0]["keys"][1]["macro"] = 101; },
         "blocks[0].keys[1].macro: 101 is outside 1..100"},
        {"macro that is not there", [](Json& j) { j["blocks"][0]["keys"][1]["macro"] = 5; },
         "blocks[0].keys[1].macro: no macro has the id 5"},
        {"key play count", [](Json& j) { j["blocks"][0]["keys"][1]["playCount"] = 256; },
         "blocks[0].keys[1].playCount: 256 is outside 1..255"},
        {"play count and aux", [](Json& j) { j["blocks"][0]["keys"][1]["aux"] = 5; },
         "blocks[0].keys[1].aux: cannot be given with playCount"},
        {"aux too large", [](Json& j) { j["blocks"][0]["keys"][0]["aux"] = 65536; },
         "blocks[0].keys[0].aux: 65536 is outside 0..65535"},
        {"text with NUL", [](Json& j) { j["blocks"][0]["keys"][2]["text"] = std::string("a\0b", 3); },
         "blocks[0].keys[2].text: holds a NUL character"},
        {"text not a string", [](Json& j) { j["blocks"][0]["keys"][2]["text"] = 5; },
         "blocks[0].keys[2].text: must be a string, not 5"},
        {"unknown media function", [](Json& j) { j["blocks"][1]["keys"][0]["media"] = "Louder"; },
         R"j(blocks[1].keys[0].media: "Louder" is not a media function (Media player, Play/Pause)j"},
        {"device function out of range",
         [](Json& j) {
             // Replaced as a whole, since a leftover "media" field does not belong to a key of
             // kind "function" and could be refused instead of the number.
             j["blocks"][1]["keys"][0] = {{"key", "Esc"}, {"kind", "function"}, {"function", 12}};
         },
         "blocks[1].keys[0].function: 12 is outside 1..11"},
        {"101 macros",
         [](Json& j) {
             j["macros"] = Json::array();
             // The last id, 101, is out of range as well, but the message expected is the one
             // about the count, so the count has to be checked before the entries.
             for (int i = 1; i <= 101; ++i) j["macros"].push_back({{"id", i}});
         },
         "macros: 101 macros; there can be at most 100"},
        {"same macro id twice",
         [](Json& j) {
             // The double braces make an object with one field; single braces would append the
             // array ["id", 1].
             j["macros"].push_back({{"id", 1}});
         },
         "macros[1].id: 1 is already the id of macros[0]"},
        {"macro id 0", [](Json& j) { j["macros"][0]["id"] = 0; }, "macros[0].id: 0 is outside 1..100"},
        {"macro without id", [](Json& j) { j["macros"][0].erase("id"); }, "macros[0].id: is missing"},
        {"name of 250 characters", [&](Json& j) { j["macros"][0]["name"] = tooLongName; },
         "macros[0].name: is 250 characters long; a macro name has at most 249"},
        {"macro play count 0", [](Json& j) { j["macros"][0]["playCount"] = 0; },
         "macros[0].playCount: 0 is outside 1..255"},
        {"new not a bool", [](Json& j) { j["macros"][0]["new"] = "yes"; },
         R"j(macros[0].new: must be true or false, not "yes")j"},
        {"2001 steps",
         [](Json& j) {
             j["macros"][0]["steps"] = Json::array();
             // Runs from 0 through 2000, giving 2001 steps, one more than allowed.
             for (int i = 0; i <= kMaxMacroSteps; ++i)
                 j["macros"][0]["steps"].push_back({{"key", "A"}, {"action", "press"}});
         },
         "macros[0].steps: 2001 steps; there can be at most 2000"},
        {"unknown action", [](Json& j) { j["macros"][0]["steps"][0]["action"] = "hold"; },
         R"j(macros[0].steps[0].action: must be "press" or "release", not "hold")j"},
        {"unknown step key", [](Json& j) { j["macros"][0]["steps"][0]["key"] = "Ctrl"; },
         R"j(macros[0].steps[0].key: "Ctrl" is not a key name)j"},
        {"step key code too large", [](Json& j) { j["macros"][0]["steps"][0]["key"] = 65536; },
         "macros[0].steps[0].key: 65536 is outside 0..65535"},
        {"fractional delay", [](Json& j) { j["macros"][0]["steps"][0]["delay"] = 1.5; },
         "macros[0].steps[0].delay: must be a whole number from 0 to 4294967295, not 1.5"},
        {"steps not an array", [](Json& j) { j["macros"][0]["steps"] = Json::object(); },
         "macros[0].steps: must be an array, not {}"},
        {"too much unused room", [](Json& j) { j["unusedStringBytes"] = kMaxUnusedStringBytes + 1; },
         "unusedStringBytes: 16777217 is outside 0..16777216"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json json = ValidJson();
        c.spoil(json);
        // Arbitrary bytes that no import would produce, so that any write to the output before the
        // refusal is noticed.
        const std::vector<uint8_t> untouched{1, 2, 3};
        std::vector<uint8_t> bytes = untouched;
        std::string error;
        EXPECT_FALSE(ImportConfiguration(json.dump(), bytes, error));
        // Searching backwards from position 0 can match only at the start, so this tests a prefix;
        // the rest of the message is left open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(bytes, untouched);
    }
    // The valid configuration itself is accepted, so each refusal above is its spoiled field's doing.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ImportConfiguration(ValidJson().dump(), bytes, error)) << error;
}

TEST(ConfigJson, TextThatIsNotJsonIsRefusedWithItsPlace) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"cut short", R"j({"schema": "tessel-config", )j", "not valid JSON: parse error at line 1, column 29"},
        {"second line", "{\n  \"schema\" \"x\"}", "not valid JSON: parse error at line 2, column 14"},
        {"not UTF-8", "{\"schema\": \"\xC3\x28\"}", "not valid JSON: parse error at line 1"},
        {"number too large", R"j({"schema": "tessel-config", "version": 444e4444444})j",
         "not valid JSON: number overflow parsing '444e4444444'"},
        {"nested too deep", std::string(100, '[') + std::string(100, ']'), "nested deeper than a configuration is"},
        {"not an object", "[]", "the file: must be an object, not []"},
        {"field given twice", R"j({"schema": "tessel-config", "version": 1, "blocks": [{"block": 0, "block": 1}]})j",
         R"j(the field "block" is given twice in one object)j"},
        {"empty", "", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ImportConfiguration(c.text, bytes, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Bytes the JSON form cannot carry stop the export with where they are, so an export never loses anything.
TEST(ConfigJson, ExportRefusesFilesItCouldNotGiveBack) {
    // The file each case starts from. It exports without error as it stands, as the tests above
    // require, so a refusal below comes from the changed bytes.
    const std::vector<uint8_t> good = SavedBytes(EveryKeyKind());
    // The macros directly follow the image, so the first one starts at this offset.
    const std::size_t macro1 = kImageSize;
    // Record 30 (A) of block 1, counted through the table as 512 + 30 = 542 records from its
    // start. EveryKeyKind sets Space in that block but not A, and A's record comes before it, so a
    // spoiled A is reported as keys[0].
    const std::size_t recordA1 = offsetof(ConfigImage, keyTable) + (kRecordsPerBlock + 0x1E) * sizeof(KeyRecord);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        std::string error;
    };
    // Offsets are chosen to hit bytes with no place in the JSON: 100 bytes into a macro is past
    // the end of "Hello", and 5 * 8 is the sixth step, at 8 bytes a step, of a macro that uses
    // two. The last two cases change bytes that do have a field, but to values import would
    // refuse, so the message names that field.
    const Case cases[] = {
        {"header reserved byte",
         [](std::vector<uint8_t>& b) {
             // Offset 0x14 is the 20 in the expected message. The checksum is stamped again so
             // that the reserved byte is the only thing wrong with the header.
             b[0x14] = 1;
             StampHeader(b);
         },
         "the header holds bytes that the JSON form does not carry (file offset 20)"},
        {"layout header", [](std::vector<uint8_t>& b) { b[0x2C] = 5; }, "the layout header holds"},
        {"record's reserved field", [&](std::vector<uint8_t>& b) { b[recordA1 + 12] = 1; },
         "block 1, record 30 (A) holds"},
        {"name after its end", [&](std::vector<uint8_t>& b) { b[macro1 + 100] = 'x'; },
         "the name of macro 1 (id 1) holds"},
        {"unused step", [&](std::vector<uint8_t>& b) { b[macro1 + offsetof(MacroRecord, steps) + 5 * 8] = 1; },
         "unused step 6 of macro 1 (id 1) holds"},
        {"bytes after the end", [](std::vector<uint8_t>& b) { b.push_back(0); },
         "what follows the end of the configuration holds"},
        {"unknown kind", [&](std::vector<uint8_t>& b) { b[recordA1] = 9; },
         "it holds what a configuration JSON file cannot: blocks[1].keys[0].kind: 9 is not a kind"},
        {"play count 0", [&](std::vector<uint8_t>& b) { b[macro1 + offsetof(MacroRecord, playCount)] = 0; },
         "it holds what a configuration JSON file cannot: macros[0].playCount: 0 is outside 1..255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        std::string json = "untouched";
        std::string error;
        EXPECT_FALSE(ExportConfiguration(bytes, json, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // The output text is left alone on refusal, just as import leaves its bytes.
        EXPECT_EQ(json, "untouched");
    }
}

}  // namespace
}  // namespace tessel
