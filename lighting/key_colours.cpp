// Per-key colours of the user modes: the colour table of each profile, its base-colour flags, painting single
// keys and sending the table to the keyboard's colour bank.
#include <algorithm>
#include <filesystem>

#include "config/key_button_map.h"
#include "device/command_set.h"
#include "lighting/lighting_model.h"

namespace tessel {

namespace {

// Nine writes of 18 LEDs make 162 positions, the smallest whole number of chunks that covers the
// 160 LEDs of the table.
constexpr int kChunkLeds = 18;                                 // LEDs per colour write (54 bytes)
constexpr int kChunkCount = 9;                                 // writes per send: LED positions 0..161
constexpr std::size_t kChunkBytes = kChunkLeds * 3;            // 54
constexpr std::size_t kSentBytes = kChunkBytes * kChunkCount;  // 486: the table and two unused positions

// Gives nothing both for a control without an LED and for an index beyond the colour table, so a
// returned index can be used on the row and the flags without another check.
std::optional<int> LedOf(int controlId) {
    const std::optional<uint8_t> led = LedIndexOfControl(controlId);
    if (!led || *led >= kLedCount) return std::nullopt;
    return *led;
}

// Every control that has a colour, in the order the light-mode file is read: key buttons, G keys, Fn.
std::vector<int> ColouredControls() {
    std::vector<int> ids;
    for (const KeyButton& key : KeyButtonMap) ids.push_back(key.controlId);
    for (const GKeyButton& key : GKeyButtons) ids.push_back(key.controlId);
    ids.push_back(kFnControlId);
    // Dropping controls without an LED here is what lets ColouredLeds and RecolourBaseKeys
    // dereference LedOf without testing it.
    std::erase_if(ids, [](int id) { return !LedOf(id); });
    return ids;
}

// The LEDs of ColouredControls, in the same order.
std::vector<int> ColouredLeds() {
    std::vector<int> leds;
    for (const int id : ColouredControls()) leds.push_back(*LedOf(id));
    return leds;
}

// Stores the low byte first: 0x00123456 becomes 0x56, 0x34, 0x12. LED 2 occupies bytes 6..8 of the
// row.
void PutColour(KeyColourRow& row, int led, Colour colour) {
    const auto at = static_cast<std::size_t>(led) * 3;
    row[at] = static_cast<uint8_t>(colour & 0xFF);
    row[at + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
    row[at + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
}

bool ValidMode(int mode) { return mode >= 0 && mode < kUserModeCount; }

}  // namespace

// A profile out of range reads as profile 0, so the reference is valid for any argument.
const KeyColourRow& LightingModel::KeyColours(int profile) const {
    return keyColours_[static_cast<std::size_t>(profile >= 0 && profile < kProfileCount ? profile : 0)];
}

// The range is tested first because test() on a bitset throws for a position past its end.
bool LightingModel::BaseColoured(int profile, int led) const {
    if (profile < 0 || profile >= kProfileCount || led < 0 || led >= kLedCount) return false;
    return baseColoured_[static_cast<std::size_t>(profile)].test(static_cast<std::size_t>(led));
}

void LightingModel::ReloadModeNames(const UserColourFiles& files) {
    for (int m = 0; m < kUserModeCount; ++m)
        userModes_.names[static_cast<std::size_t>(m)] = ReadModeName(files, uiProfile_, m);
}

// The mode goes to the keyboard first, then to the file, then its colours are loaded and sent. The
// file must be written before the load, because ReloadUserModeColours takes the mode from the file
// and would otherwise bring the previous one back.
LightingWrite LightingModel::SelectUserMode(DeviceLink& link, const UserColourFiles& files, int mode) {
    if (!ValidMode(mode)) return {false, kResultBadValue};
    userModes_.mode = mode;
    state_.userMode = mode;
    LightingWrite written = WriteFields(link, {{kLightUserMode, {static_cast<uint8_t>(mode)}}});
    WritePresentMode(files, uiProfile_, mode);
    const LightingWrite sent = LoadUserModeColours(link, files);
    // A failure of the first write is kept; the result of sending the colours counts only when
    // that write succeeded.
    if (written.Ok()) written.result = sent.result;
    return written;
}

// Relies on ReadKeyColours answering in the order of the LEDs asked for, so that stored[i] belongs
// to leds[i]. LEDs without a coloured control keep their bytes and flags.
void LightingModel::LoadKeyColoursOfMode(const UserColourFiles& files) {
    const auto row = static_cast<std::size_t>(uiProfile_);
    const std::vector<int> leds = ColouredLeds();
    const std::vector<KeyColour> stored = ReadKeyColours(files, uiProfile_, userModes_.mode, leds);
    for (std::size_t i = 0; i < leds.size(); ++i) {
        PutColour(keyColours_[row], leds[i], stored[i].colour);
        baseColoured_[row].set(static_cast<std::size_t>(leds[i]), stored[i].flag != 0);
    }
}

// Derives every flag afresh: a key follows the base colour exactly when its stored colour equals
// the base colour of its mode. With base 0x0000FF, a key stored as 0x0000FF with flag 0 gets flag
// 1, and one stored as 0x00FF00 with flag 1 gets 0. Nothing is sent to the keyboard.
void LightingModel::RecomputeBaseFlags(const UserColourFiles& files) {
    const std::vector<int> leds = ColouredLeds();
    for (int profile = 0; profile < kProfileCount; ++profile) {
        // A profile without a file has only the defaults, and nothing of the user's to follow.
        std::error_code error;
        if (!std::filesystem::exists(LightModeFile(files, profile), error)) continue;
        const int present = ReadPresentMode(files, profile);
        for (int mode = 0; mode < kUserModeCount; ++mode) {
            const Colour base = ReadModeTools(files, profile, mode).baseColour;
            const std::vector<KeyColour> stored = ReadKeyColours(files, profile, mode, leds);
            std::vector<LedColour> changed;
            for (std::size_t i = 0; i < leds.size(); ++i) {
                const int flag = stored[i].colour == base ? 1 : 0;
                if (flag != stored[i].flag) changed.push_back({leds[i], stored[i].colour, flag});
                // The in-memory table holds one mode per profile, so only the present mode reaches
                // it. The correction for the file is collected before this test and so covers all
                // modes.
                if (mode != present) continue;
                const auto row = static_cast<std::size_t>(profile);
                PutColour(keyColours_[row], leds[i], stored[i].colour);
                baseColoured_[row].set(static_cast<std::size_t>(leds[i]), flag != 0);
            }
            WriteKeyColours(files, profile, mode, changed);
        }
    }
}

LightingWrite LightingModel::LoadUserModeColours(DeviceLink& link, const UserColourFiles& files) {
    ReloadUserModeColours(files);
    return SendKeyColours(link);
}

// The mode has to be read first, since it selects which tools and colours are loaded.
void LightingModel::ReloadUserModeColours(const UserColourFiles& files) {
    userModes_.mode = ReadPresentMode(files, uiProfile_);
    userModes_.tools = ReadModeTools(files, uiProfile_, userModes_.mode);
    LoadKeyColoursOfMode(files);
}

// Sends the whole row of the shown profile in the bank of the current mode. A failed step does not
// stop the later ones, and EndUpdate is reached in every case; the first failure is the result
// returned.
LightingWrite LightingModel::SendKeyColours(DeviceLink& link) {
    if (!ValidMode(userModes_.mode)) return {false, kResultBadValue};
    std::array<uint8_t, kSentBytes> bytes{};  // positions 160 and 161 stay 0
    const KeyColourRow& row = keyColours_[static_cast<std::size_t>(uiProfile_)];
    std::copy(row.begin(), row.end(), bytes.begin());
    int result = BeginUpdate(link);
    for (int c = 0; c < kChunkCount; ++c) {
        // Chunk 2 takes bytes 108..161 and starts at LED 36.
        const std::span<const uint8_t> chunk(bytes.data() + c * kChunkBytes, kChunkBytes);
        const int written = WriteKeyColours(link, chunk, userModes_.mode, c * kChunkLeds);
        if (result == kResultDone) result = written;
    }
    const int ended = EndUpdate(link);
    if (result == kResultDone) result = ended;
    return {true, result};
}

// Reloads mode, tools and colours from the file before changing anything, so the new colours land
// on what is stored and not on an outdated table. Keys that are not named are sent again with
// their stored colours.
LightingWrite LightingModel::SetKeyColours(DeviceLink& link, const UserColourFiles& files,
                                          const std::vector<LedColour>& colours) {
    userModes_.mode = ReadPresentMode(files, uiProfile_);
    if (!ValidMode(userModes_.mode)) return {false, kResultBadValue};
    userModes_.tools = ReadModeTools(files, uiProfile_, userModes_.mode);
    LoadKeyColoursOfMode(files);
    const auto row = static_cast<std::size_t>(uiProfile_);
    std::vector<LedColour> entries;
    for (const LedColour& c : colours) {
        // An LED out of range is skipped and the rest still apply. If an LED is listed twice, the
        // later colour stays in the table.
        if (c.led < 0 || c.led >= kLedCount) continue;
        PutColour(keyColours_[row], c.led, c.colour);
        // Clearing the flag detaches the key from the base colour, so a later RecolourBaseKeys
        // leaves it alone.
        baseColoured_[row].reset(static_cast<std::size_t>(c.led));
        entries.push_back({c.led, c.colour, 0});
    }
    WriteKeyColours(files, uiProfile_, userModes_.mode, entries);
    return SendKeyColours(link);
}

bool LightingModel::PerKeyEffectSelected() const { return SelectedEffect() == kPerKeyEffect; }

// Returns nothing, with nothing changed, unless the per-key effect is selected, one of the two
// colour tools is active and the control has an LED. Otherwise it returns the colour to show on
// the key.
std::optional<Colour> LightingModel::PaintKey(DeviceLink& link, const UserColourFiles& files, int controlId) {
    const int tool = userModes_.tools.tool;
    if (!PerKeyEffectSelected() || (tool != kToolUserColour && tool != kToolBaseColour)) return std::nullopt;
    const std::optional<int> led = LedOf(controlId);
    if (!led || !ValidMode(userModes_.mode)) return std::nullopt;
    const bool base = tool == kToolBaseColour;
    const Colour colour = base ? userModes_.tools.baseColour : userModes_.tools.userColour;
    const auto row = static_cast<std::size_t>(uiProfile_);
    baseColoured_[row].set(static_cast<std::size_t>(*led), base);

    KeyColourRow& table = keyColours_[row];
    PutColour(table, *led, colour);
    const auto at = static_cast<std::size_t>(*led) * 3;
    BeginUpdate(link);
    // Sends just this LED's three bytes, not the whole table, so a single click costs one short
    // write.
    WriteKeyColours(link, std::span<const uint8_t>(table.data() + at, 3), userModes_.mode, *led);
    EndUpdate(link);
    WriteKeyColour(files, uiProfile_, userModes_.mode, *led, colour, base ? 1 : 0);
    return colour;
}

// Picks keys by flag and not by colour: a key the user painted in the old base colour stays as it
// is. The result lists control ids, not LEDs, and is empty when the colour is unchanged, in which
// case neither file nor keyboard is touched.
std::vector<int> LightingModel::RecolourBaseKeys(DeviceLink& link, const UserColourFiles& files, Colour colour) {
    if (colour == userModes_.tools.baseColour) return {};
    userModes_.tools.baseColour = colour;
    const auto row = static_cast<std::size_t>(uiProfile_);
    std::vector<int> recoloured;
    std::vector<LedColour> entries;
    for (const int id : ColouredControls()) {
        const int led = *LedOf(id);
        if (!baseColoured_[row].test(static_cast<std::size_t>(led))) continue;
        PutColour(keyColours_[row], led, colour);
        entries.push_back({led, colour, 1});
        recoloured.push_back(id);
    }
    // The new base colour and its keys in one rewrite of the file: a rewrite per key kept the window waiting.
    WriteModeToolsAndKeyColours(files, uiProfile_, userModes_.mode, userModes_.tools, entries);
    SendKeyColours(link);
    return recoloured;
}

// Writes all the mode's tools back, so both colours in userModes_ must already be those of this
// mode. The tool is stored unchecked; PaintKey ignores values it does not know.
bool LightingModel::SetPaintTool(const UserColourFiles& files, int tool) {
    userModes_.tools.tool = tool;
    return WriteModeTools(files, uiProfile_, userModes_.mode, userModes_.tools);
}

// Recolours no key; the colour takes effect with the next PaintKey that uses the user colour tool.
bool LightingModel::SetUserColour(const UserColourFiles& files, Colour colour) {
    userModes_.tools.userColour = colour;
    return WriteModeTools(files, uiProfile_, userModes_.mode, userModes_.tools);
}

// The name in memory changes before the file is written; the return value speaks for the file
// alone.
bool LightingModel::RenameUserMode(const UserColourFiles& files, std::string_view name) {
    if (!ValidMode(userModes_.mode)) return false;
    userModes_.names[static_cast<std::size_t>(userModes_.mode)] = std::string(name);
    return WriteModeName(files, uiProfile_, userModes_.mode, name);
}

}  // namespace tessel
