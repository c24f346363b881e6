/*
 * Reads and writes lighting entries in ini files: a panel-state file with one key per profile, and
 * a light-mode file chosen by profile. In the light-mode file each mode has its own section, which
 * holds the tool, the two colours and the key colours, the latter under LED numbers. The public
 * functions check profile and mode before they touch a file, then leave text conversion to
 * light_mode_values and file access to ini_file. Nothing is cached between calls, so they need no
 * set order. Writers of several entries gather them in one list for a single write.
 */
#include "profiles/light_mode_file.h"

#include <unordered_map>

#include "base/ini_file.h"
#include "base/settings_names.h"

namespace tessel {
namespace {

constexpr std::string_view kNoNameDefault = "0";  // name of a mode that has none
// Kept as text because it stands in for a missing entry and then goes through the same parser as a
// stored one.
constexpr std::string_view kNumberDefault = "0";  // "mode" and "tool" when missing
constexpr std::string_view kColourDefault = "0,0,0";

bool IsProfile(int profile) { return profile >= 0 && profile < kLightModeProfileCount; }
// Mode numbers become part of section and key names, so writing one outside the range would leave
// entries that the readers here refuse to look up.
bool IsMode(int mode) { return mode >= 0 && mode < kUserModeCount; }

std::string PanelStateKey(int profile) { return std::string(names::kPanelStateKeyPrefix) + std::to_string(profile); }
std::string ModeSection(int mode) { return std::string(names::kModeSectionPrefix) + std::to_string(mode); }

std::string LightModePath(const UserColourFiles& files, int profile) { return LightModeFile(files, profile).string(); }

}  // namespace

int ReadPanelState(const UserColourFiles& files, int profile) {
    if (!IsProfile(profile)) {
        return 0;
    }
    const std::string value =
        ReadIniString(files.panelStateFile.string(), names::kPanelStateSection, PanelStateKey(profile), "0");
    // Only the number 1 counts as open: "2", "-1" and "abc" all give 0.
    return ParseNumberValue(value, 0) == 1 ? 1 : 0;
}

bool WritePanelState(const UserColourFiles& files, int profile, int open) {
    // open is stored as given, but a value other than 1 reads back as 0.
    return IsProfile(profile) && WriteIniString(files.panelStateFile.string(), names::kPanelStateSection,
                                                PanelStateKey(profile), std::to_string(open));
}

int ReadPresentMode(const UserColourFiles& files, int profile) {
    if (!IsProfile(profile)) {
        return 0;
    }
    // ParseModeValue turns a number outside the range into 0, so the result can be passed on as a
    // mode to the other functions here.
    return ParseModeValue(ReadIniString(LightModePath(files, profile), names::kPresentModeSection,
                                        names::kPresentModeKey, kNumberDefault));
}

bool WritePresentMode(const UserColourFiles& files, int profile, int mode) {
    // Unlike the read, which falls back to 0, a mode outside the range is refused and the stored
    // one stays.
    return IsProfile(profile) && IsMode(mode) &&
           WriteIniString(LightModePath(files, profile), names::kPresentModeSection, names::kPresentModeKey,
                          std::to_string(mode));
}

std::string ReadModeName(const UserColourFiles& files, int profile, int mode) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return std::string(kNoNameDefault);
    }
    // The mode number is the key. The text is returned as stored, so a mode named "0" looks the
    // same as one without a name.
    return ReadIniString(LightModePath(files, profile), names::kModeNameSection, std::to_string(mode), kNoNameDefault);
}

bool WriteModeName(const UserColourFiles& files, int profile, int mode, std::string_view name) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return false;
    }
    std::string oneLine(name);
    for (char& c : oneLine) {
        // A line break would end the entry and make the rest of the name a separate line of the
        // file. Each such character becomes one blank, so "a\r\nb" is stored with two blanks
        // between the letters.
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return WriteIniString(LightModePath(files, profile), names::kModeNameSection, std::to_string(mode), oneLine);
}

ModeTools ReadModeTools(const UserColourFiles& files, int profile, int mode) {
    ModeTools tools;
    if (!IsProfile(profile) || !IsMode(mode)) {
        return tools;
    }
    const std::string path = LightModePath(files, profile);
    const std::string section = ModeSection(mode);
    // Each of the three entries falls back on its own, so a missing or unreadable one does not
    // affect the others. The tool number is not limited to a range.
    tools.tool = ParseNumberValue(ReadIniString(path, section, names::kToolKey, kNumberDefault), 0);
    tools.baseColour = ParseColourValue(ReadIniString(path, section, names::kBaseColourKey, kColourDefault), 0);
    tools.userColour = ParseColourValue(ReadIniString(path, section, names::kUserColourKey, kColourDefault), 0);
    return tools;
}

namespace {

// Shared by both functions that write the tools, so they use the same keys and formats, which are
// the ones ReadModeTools expects.
std::vector<IniEntry> ToolEntries(const ModeTools& tools) {
    return {{std::string(names::kToolKey), std::to_string(tools.tool)},
            {std::string(names::kBaseColourKey), FormatColourValue(tools.baseColour)},
            {std::string(names::kUserColourKey), FormatColourValue(tools.userColour)}};
}

// Uses the plain LED number as key, the same text the readers look up. Entries keep their order,
// and two for the same LED are both passed on.
std::vector<IniEntry> KeyColourEntries(const std::vector<LedColour>& entries) {
    std::vector<IniEntry> lines;
    lines.reserve(entries.size());
    for (const LedColour& entry : entries)
        lines.push_back({std::to_string(entry.led), FormatKeyColourValue(entry.colour, entry.flag)});
    return lines;
}

}  // namespace

bool WriteModeTools(const UserColourFiles& files, int profile, int mode, const ModeTools& tools) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return false;
    }
    return WriteIniStrings(LightModePath(files, profile), ModeSection(mode), ToolEntries(tools));
}

KeyColour ReadKeyColour(const UserColourFiles& files, int profile, int mode, int led) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return KeyColour{};
    }
    // The default is text too and goes through the same parser, so a key never painted needs no
    // case of its own.
    return ParseKeyColourValue(
        ReadIniString(LightModePath(files, profile), ModeSection(mode), std::to_string(led), names::kDefaultKeyColour));
}

bool WriteKeyColour(const UserColourFiles& files, int profile, int mode, int led, uint32_t colour, int flag) {
    // led is not checked, since it only serves as key text. flag is written as given, but a read
    // turns every nonzero flag into 1.
    return IsProfile(profile) && IsMode(mode) &&
           WriteIniString(LightModePath(files, profile), ModeSection(mode), std::to_string(led),
                          FormatKeyColourValue(colour, flag));
}

std::vector<KeyColour> ReadKeyColours(const UserColourFiles& files, int profile, int mode,
                                      const std::vector<int>& leds) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        // The result has one element per LED even for a bad profile or mode, so a caller can index
        // it alongside leds.
        return std::vector<KeyColour>(leds.size(), KeyColour{});
    }
    // Starts from the parsed default text, as ReadKeyColour does for a missing entry, so both
    // functions agree on LEDs without one.
    std::vector<KeyColour> colours(leds.size(), ParseKeyColourValue(names::kDefaultKeyColour));
    std::unordered_map<std::string, std::string> stored;
    // The section's tool entries land in the map too, but lookups use LED numbers only. emplace
    // keeps the first of several entries with the same key.
    for (IniEntry& entry : ReadIniSection(LightModePath(files, profile), ModeSection(mode)))
        stored.emplace(std::move(entry.key), std::move(entry.value));
    for (std::size_t i = 0; i < leds.size(); ++i) {
        // Keys are compared as text, so an entry written as "07" is not found for LED 7. An LED
        // listed twice in leds gets its colour in both places.
        if (const auto found = stored.find(std::to_string(leds[i])); found != stored.end())
            colours[i] = ParseKeyColourValue(found->second);
    }
    return colours;
}

bool WriteKeyColours(const UserColourFiles& files, int profile, int mode, const std::vector<LedColour>& entries) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return false;
    }
    return WriteIniStrings(LightModePath(files, profile), ModeSection(mode), KeyColourEntries(entries));
}

bool WriteModeToolsAndKeyColours(const UserColourFiles& files, int profile, int mode, const ModeTools& tools,
                                 const std::vector<LedColour>& entries) {
    if (!IsProfile(profile) || !IsMode(mode)) {
        return false;
    }
    std::vector<IniEntry> lines = ToolEntries(tools);
    std::vector<IniEntry> keys = KeyColourEntries(entries);
    // Tools and keys belong to the same section, so one list can hold both: 3 tool entries and 100
    // LEDs make 103 lines. The strings are moved, so keys must not be used afterwards.
    lines.insert(lines.end(), std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
    return WriteIniStrings(LightModePath(files, profile), ModeSection(mode), lines);
}

}  // namespace tessel
