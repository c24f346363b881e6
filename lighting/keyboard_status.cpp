/*
 * Reads a keyboard's settings and lighting into plain records and converts those records to JSON
 * and back. ReadKeyboardStatus decodes the raw records of all profiles itself, while
 * ReadLightingStatus drives a LightingModel for one profile, because the model also knows the
 * selected effect line. The ToJson and FromJson functions must agree on keys, value forms and
 * limits, so a change on one side needs its match on the other. Parsing is all or nothing: a
 * helper may leave its output partly filled, and FromJson then returns nothing.
 */
#include "lighting/keyboard_status.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/app_context.h"
#include "device/command_set.h"
#include "lighting/effect_table.h"
#include "lighting/lighting_request.h"
#include "lighting/lighting_words.h"
#include "profiles/light_mode_file.h"

namespace tessel {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMissingText = "#Error";
constexpr int kByteMax = 0xFF;                                  // fields that are one byte of a record
// Upper limit for macroCapacity in JSON: 255 times 128 is 32640, so 32640 is accepted and 32641
// refused.
constexpr int64_t kMacroCapacityMax = int64_t{kByteMax} * 128;  // settings byte 11 times 128

// Reads the three lighting records inside an update bracket, as the keyboard expects.
bool ReadLightingRecords(DeviceLink& link, std::array<LightingState, kProfileCount>& states) {
    if (BeginUpdate(link) != kResultDone) return false;
    bool ok = true;
    for (int p = 0; p < kProfileCount && ok; ++p) {
        std::array<uint8_t, kLightingReadSize> bytes{};
        // Records lie back to back, so with 42-byte records profile 2 is read from offset 84. The
        // buffer has the read's own size, and only its first kLightingRecordSize bytes are
        // decoded.
        ok = ReadLighting(link, bytes, kLightingRecordSize, static_cast<uint16_t>(p * kLightingRecordSize)) ==
             kResultDone;
        if (ok)
            states[p] =
                DecodeLightingRecord(std::span<const uint8_t, kLightingRecordSize>(bytes.data(), kLightingRecordSize));
    }
    // EndUpdate stands before ok so that it runs even after a failed read; with the operands
    // swapped, && would skip it and leave the bracket open. A failed close makes the whole read
    // fail.
    return EndUpdate(link) == kResultDone && ok;
}

Json ColourJson(Colour c, bool multicolour) { return Json{{"rgb", ColourHexText(c)}, {"multicolour", multicolour}}; }

// Readers of the parsed JSON: each gives false when the field is missing, of another type or out of range.
bool IntField(const nlohmann::json& object, const char* key, int64_t low, int64_t high, int64_t& value) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    // An unsigned number beyond int64_t turns negative here, for example 18446744073709551615
    // becomes -1, and the callers' lower limits of 0 or 1 then refuse it.
    value = it->get<int64_t>();
    return value >= low && value <= high;
}

template <typename T>
bool IntInto(const nlohmann::json& object, const char* key, int64_t low, int64_t high, T& out) {
    int64_t value = 0;
    if (!IntField(object, key, low, high, value)) return false;
    out = static_cast<T>(value);
    return true;
}

bool BoolInto(const nlohmann::json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

bool StringInto(const nlohmann::json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool ObjectAt(const nlohmann::json& object, const char* key, const nlohmann::json*& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) return false;
    // The pointer leads into the parsed document, so it must not be used after that document is
    // gone.
    out = &*it;
    return true;
}

// Fills multicolour before the text is checked, so a false result can leave it changed while
// colour is untouched.
bool ColourFrom(const nlohmann::json& object, const char* key, Colour& colour, bool& multicolour) {
    const nlohmann::json* value = nullptr;
    std::string text;
    if (!ObjectAt(object, key, value) || !StringInto(*value, "rgb", text) || !BoolInto(*value, "multicolour", multicolour))
        return false;
    if (text.size() != kColourDigits + 1 || text.front() != '#') return false;
    uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), rgb, 16);
    // from_chars stops at the first character that is no hex digit without reporting an error, so
    // the end must be compared too: in "#12G456" it stops after 12.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // The casts keep the low eight bits: "#FF8000" gives 0xFF8000, which splits into 255, 128 and
    // 0.
    colour = ColourFromBytes(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    return true;
}

bool DirectionFrom(const nlohmann::json& object, int& direction) {
    std::string text;
    if (!StringInto(object, "direction", text)) return false;
    if (text == "left") direction = kDirectionLeft;
    else if (text == "right") direction = kDirectionRight;
    else {
        // Any other text must be a whole decimal number from 0 to 255: "17" gives 17, while "17x",
        // an empty text and "300" are refused, the last only after direction has been set to it.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), direction);
        return error == std::errc() && end == text.data() + text.size() && direction >= 0 && direction <= kByteMax;
    }
    return true;
}

// The fields both JSON forms share for a profile's lighting (besides the effect and the key colour mode).
void PutLightingFields(Json& json, int brightness, int speed, int direction) {
    json["brightness"] = brightness;
    json["speed"] = speed;
    json["direction"] = DirectionWord(direction);
}

// Reads one entry of the profiles array. Its "profile" number is not looked at, since the position
// in the array decides. The && chain stops at the first bad field, so effect points to an object
// before it is dereferenced.
bool ProfileFrom(const nlohmann::json& json, ProfileSummary& p) {
    const nlohmann::json* effect = nullptr;
    return json.is_object() && ObjectAt(json, "effect", effect) && IntInto(*effect, "number", 0, kByteMax, p.effect) &&
           IntInto(json, "brightness", 0, kByteMax, p.brightness) && IntInto(json, "speed", 0, kByteMax, p.speed) &&
           DirectionFrom(json, p.direction) && ColourFrom(json, "colour", p.primary, p.multicolour) &&
           ColourFrom(json, "secondColour", p.second, p.secondMulticolour) &&
           ColourFrom(json, "thirdColour", p.third, p.thirdMulticolour) &&
           IntInto(json, "keyColourMode", 0, kByteMax, p.keyColourMode) &&
           IntInto(json, "reportRate", 0, kMaxReportRateIndex, p.reportRate);
}

// With exceptions off, malformed text gives a discarded value instead of throwing; is_object() is
// false for it, so the callers' first check turns it into an empty result.
nlohmann::json Parsed(std::string_view text) {
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

// The initialisers are matched to ProfileSummary's members by position, so they must follow its
// declaration order; exchanging brightness and speed, for instance, would still compile. The
// record's userMode becomes keyColourMode.
ProfileSummary SummaryOf(const LightingState& s) {
    return ProfileSummary{s.effect,      s.brightness, s.speed,  s.direction,         s.primary, s.multicolour,
                          s.second,      s.secondMulticolour,    s.third,             s.thirdMulticolour,
                          s.userMode,    s.reportRate};
}

// Does both reads before touching status, so after NoSettings or NoLighting the caller's record is
// unchanged.
StatusRead ReadKeyboardStatus(DeviceLink& link, const AppContext& app, int deviceCount, KeyboardStatus& status) {
    std::array<uint8_t, kSettingsSize> settings{};
    if (ReadSettings(link, settings) != kResultDone) return StatusRead::NoSettings;
    std::array<LightingState, kProfileCount> lighting{};
    if (!ReadLightingRecords(link, lighting)) return StatusRead::NoLighting;
    status.deviceCount = deviceCount;
    status.activeProfile = settings[kSettingsActiveProfile];
    status.macroCapacity = app.macroCapacity.load();
    status.effects.clear();
    for (std::size_t i = 0; i < kEffectListSize; ++i) {
        // Zero marks an unused slot: the entries 3, 0, 7 give {3, 7}, so a position in effects is
        // not a slot number.
        if (settings[kSettingsEffectList + i] != 0) status.effects.push_back(settings[kSettingsEffectList + i]);
    }
    for (int p = 0; p < kProfileCount; ++p) status.profiles[p] = SummaryOf(lighting[p]);
    return StatusRead::Done;
}

LightingStatus LightingStatusOf(const LightingModel& model, int profile, std::string modeName) {
    const DecodedLighting& s = model.State();
    LightingStatus status;
    status.profile = profile;
    // Without a selected line that has an effect, the raw code from the record is shown instead,
    // so effect and effectCode are then equal.
    status.effect = model.SelectedEffect().value_or(s.effectCode);
    status.effectCode = s.effectCode;
    status.brightness = s.brightness;
    status.speed = s.speed;
    status.direction = s.direction;
    status.colour = s.breathingColour;
    status.multicolour = s.multicolour;
    status.second = s.second;
    status.secondMulticolour = s.secondMulticolour;
    status.third = s.third;
    status.thirdMulticolour = s.thirdMulticolour;
    status.keyColourMode = s.userMode;
    status.keyColourModeName = std::move(modeName);
    status.reportRate = s.reportRate;
    return status;
}

// The order matters: the profile must be set before the read, which decodes only that profile's
// record, and RefreshSelection needs the effect lines and decoded state the read produces. The
// profile must be 0..2, since the model ignores another number and stays on profile 0.
std::optional<LightingStatus> ReadLightingStatus(DeviceLink& link, int profile, const UserColourFiles& files) {
    LightingModel model;
    model.SetUiProfile(profile);
    if (model.ReadLightingState(link, files) != 0) return std::nullopt;
    model.RefreshSelection();
    return LightingStatusOf(model, profile, ReadModeName(files, profile, model.State().userMode));
}

// Red sits in the lowest byte of a Colour, so 0x0080FF prints as "#FF8000". Eight characters hold
// the #, six digits and the terminating zero.
std::string ColourHexText(Colour c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buffer;
}

std::string EffectNameText(const TextSource& texts, int effect) {
    const std::string name = texts.Lookup(TextSection::Mode, std::to_string(effect));
    return name.empty() || name == kMissingText ? std::string() : name;
}

Json KeyboardStatusToJson(const KeyboardStatus& status, const TextSource& texts) {
    Json effects = Json::array();
    for (int effect : status.effects) effects.push_back(Json{{"number", effect}, {"name", EffectNameText(texts, effect)}});
    Json profiles = Json::array();
    for (int p = 0; p < kProfileCount; ++p) {
        const ProfileSummary& s = status.profiles[p];
        Json json{{"profile", p}, {"effect", {{"number", s.effect}, {"name", EffectNameText(texts, s.effect)}}}};
        PutLightingFields(json, s.brightness, s.speed, s.direction);
        json["colour"] = ColourJson(s.primary, s.multicolour);
        json["secondColour"] = ColourJson(s.second, s.secondMulticolour);
        json["thirdColour"] = ColourJson(s.third, s.thirdMulticolour);
        json["keyColourMode"] = s.keyColourMode;
        json["reportRate"] = s.reportRate;
        profiles.push_back(std::move(json));
    }
    return Json{{"keyboards", status.deviceCount},
                {"activeProfile", status.activeProfile},
                {"macroCapacity", status.macroCapacity},
                {"effects", std::move(effects)},
                {"profiles", std::move(profiles)}};
}

std::optional<KeyboardStatus> KeyboardStatusFromJson(std::string_view text) {
    const nlohmann::json json = Parsed(text);
    KeyboardStatus status;
    if (!json.is_object() || !IntInto(json, "keyboards", 0, std::numeric_limits<int>::max(), status.deviceCount) ||
        !IntInto(json, "activeProfile", 0, kByteMax, status.activeProfile) ||
        !IntInto(json, "macroCapacity", 0, kMacroCapacityMax, status.macroCapacity))
        return std::nullopt;
    const auto effects = json.find("effects");
    if (effects == json.end() || !effects->is_array() || effects->size() > kEffectListSize) return std::nullopt;
    for (const nlohmann::json& entry : *effects) {
        int number = 0;
        if (!entry.is_object() || !IntInto(entry, "number", 1, kByteMax, number)) return std::nullopt;
        status.effects.push_back(number);
    }
    const auto profiles = json.find("profiles");
    if (profiles == json.end() || !profiles->is_array() || profiles->size() != kProfileCount) return std::nullopt;
    for (int p = 0; p < kProfileCount; ++p) {
        if (!ProfileFrom((*profiles)[static_cast<std::size_t>(p)], status.profiles[p])) return std::nullopt;
    }
    return status;
}

Json LightingStatusToJson(const LightingStatus& s, const TextSource& texts) {
    Json json{{"profile", s.profile},
              {"effect", {{"number", s.effect}, {"code", s.effectCode}, {"name", EffectNameText(texts, s.effect)}}}};
    PutLightingFields(json, s.brightness, s.speed, s.direction);
    json["colour"] = ColourJson(s.colour, s.multicolour);
    json["secondColour"] = ColourJson(s.second, s.secondMulticolour);
    json["thirdColour"] = ColourJson(s.third, s.thirdMulticolour);
    // Here keyColourMode is an object with number and name, while KeyboardStatusToJson writes it
    // as a plain number; each reader expects its own form.
    json["keyColourMode"] = Json{{"number", s.keyColourMode}, {"name", s.keyColourModeName}};
    json["reportRate"] = s.reportRate;
    return json;
}

std::optional<LightingStatus> LightingStatusFromJson(std::string_view text) {
    const nlohmann::json json = Parsed(text);
    LightingStatus s;
    const nlohmann::json* effect = nullptr;
    const nlohmann::json* mode = nullptr;
    // The effect's name is not read, because LightingStatusToJson looks it up again from its
    // texts. The key colour mode's name is a member of the record, so it is required here.
    const bool ok =
        json.is_object() && IntInto(json, "profile", 0, kProfileCount - 1, s.profile) &&
        ObjectAt(json, "effect", effect) && IntInto(*effect, "number", 0, kByteMax, s.effect) &&
        IntInto(*effect, "code", 0, kByteMax, s.effectCode) && IntInto(json, "brightness", 0, kByteMax, s.brightness) &&
        IntInto(json, "speed", 0, kByteMax, s.speed) && DirectionFrom(json, s.direction) &&
        ColourFrom(json, "colour", s.colour, s.multicolour) &&
        ColourFrom(json, "secondColour", s.second, s.secondMulticolour) &&
        ColourFrom(json, "thirdColour", s.third, s.thirdMulticolour) && ObjectAt(json, "keyColourMode", mode) &&
        IntInto(*mode, "number", 0, kByteMax, s.keyColourMode) && StringInto(*mode, "name", s.keyColourModeName) &&
        IntInto(json, "reportRate", 0, kMaxReportRateIndex, s.reportRate);
    if (!ok) return std::nullopt;
    return s;
}

}  // namespace tessel
