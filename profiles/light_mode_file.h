// The per-user lighting state of each profile: whether the per-key panel was last open (panel-state file) and
// the four user light modes with their names, tools, colours and per-key colours (light-mode file). Every call
// opens, reads or writes, and closes its file. Reads give the documented defaults for missing files, entries and
// values that do not parse; writes return false when the file cannot be written or an argument is out of range
// (profile 0..2, mode 0..3).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/light_mode_values.h"
#include "profiles/user_colour_files.h"

namespace tessel {

struct ModeTools {
    int tool = 0;             // painting tool: 1 base colour, 0 user colour, other values paint nothing
    uint32_t baseColour = 0;  // colour reference
    uint32_t userColour = 0;  // colour reference
    bool operator==(const ModeTools&) const = default;
};

// 1 when the panel-state file holds 1 for the profile, else 0.
int ReadPanelState(const UserColourFiles& files, int profile);
bool WritePanelState(const UserColourFiles& files, int profile, int open);

// The current user mode 0..3 of the profile (0 when missing or out of range).
int ReadPresentMode(const UserColourFiles& files, int profile);
bool WritePresentMode(const UserColourFiles& files, int profile, int mode);

// The display name of a mode; "0" when it has none.
std::string ReadModeName(const UserColourFiles& files, int profile, int mode);
// Line breaks in name are stored as blanks (a name is one line of the file).
bool WriteModeName(const UserColourFiles& files, int profile, int mode, std::string_view name);

ModeTools ReadModeTools(const UserColourFiles& files, int profile, int mode);
bool WriteModeTools(const UserColourFiles& files, int profile, int mode, const ModeTools& tools);

// The colour and flag of an LED in a mode; red with flag 1 for a key never painted.
KeyColour ReadKeyColour(const UserColourFiles& files, int profile, int mode, int led);
// Writes the colour's red, green and blue and the flag as given.
bool WriteKeyColour(const UserColourFiles& files, int profile, int mode, int led, uint32_t colour, int flag);

// One LED's entry of a mode.
struct LedColour {
    int led = 0;
    uint32_t colour = 0;  // colour reference
    int flag = 0;         // 1: the key follows the base colour
    bool operator==(const LedColour&) const = default;
};

// ReadKeyColour of each LED in leds, from one read of the file; the result is in the order of leds.
std::vector<KeyColour> ReadKeyColours(const UserColourFiles& files, int profile, int mode, const std::vector<int>& leds);
// WriteKeyColour of every entry in one rewrite of the file; true for an empty list.
bool WriteKeyColours(const UserColourFiles& files, int profile, int mode, const std::vector<LedColour>& entries);
// WriteModeTools and WriteKeyColours of the same mode in one rewrite of the file.
bool WriteModeToolsAndKeyColours(const UserColourFiles& files, int profile, int mode, const ModeTools& tools,
                                 const std::vector<LedColour>& entries);

}  // namespace tessel
