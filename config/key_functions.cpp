/*
 * Holds the tables of media functions and mouse actions, with lookups from a usage to its table
 * index and from a device function number to its language key.
 */
#include "config/key_functions.h"

namespace tessel {

// Records store positions in this list, so reordering it changes what existing records mean.
const std::array<MediaFunction, kMediaFunctionCount> MediaFunctionList{{
    {0x16D, "MEDIA_PALYER_1", 0x0183},
    {0x122, "MEDIA_PALY_PAUSE_2", 0x00CD},
    {0x124, "MEDIA_STOP_PALY_3", 0x00B7},
    {0x110, "MEDIA_PREV_TRACK_4", 0x00B6},
    {0x119, "MEDIA_Next_TRACK_5", 0x00B5},
    {0x12E, "MEDIA_V_LOW_6", 0x00EA},
    {0x130, "MEDIA_V_ADD_7", 0x00E9},
    {0x120, "MEDIA_MUTE_8", 0x00E2},
    {0x132, "MEDIA_WWW_HOME_9", 0x0223},
    {0x167, "MEDIA_WWW_REFRESH_10", 0x0227},
    {0x168, "MEDIA_WWW_STOP_11", 0x0226},
    {0x16A, "MEDIA_WWW_BACK_12", 0x0224},
    {0x169, "MEDIA_WWW_FORWARD_13", 0x0225},
    {0x166, "MEDIA_WWW_FAVORITE_14", 0x022A},
    {0x165, "MEDIA_WWW_SEARCH_15", 0x0221},
    {0x16B, "MEDIA_MY_PC_16", 0x0194},
    {0x121, "MEDIA_CALC_17", 0x0192},
    {0x16C, "MEDIA_MAIL_18", 0x018A},
}};

// The codes must also be in the mouse table of key_entry.cpp, or EntryOfKeyCode would not send
// them as mouse entries.
const std::array<MouseAction, 5> MouseActions{{
    {0x171, "IDS_KEYBOARD_MOU_LEFT"},
    {0x172, "IDS_KEYBOARD_MOU_RIGHT"},
    {0x173, "IDS_KEYBOARD_MOU_MIDDLE"},
    {0x161, "IDS_KEYBOARD_ROLL_UP"},
    {0x162, "IDS_KEYBOARD_ROLL_DOWN"},
}};

std::optional<int> MediaFunctionOfUsage(uint16_t usage) {
    for (std::size_t i = 0; i < MediaFunctionList.size(); ++i) {
        if (MediaFunctionList[i].usage == usage) return static_cast<int>(i);
    }
    // An empty result is needed because 0 is a valid index, that of usage 0x0183.
    return std::nullopt;
}

std::string DeviceFunctionNameKey(uint32_t index) {
    // Checking before adding 1 also keeps the largest value from wrapping to 0. Index 10 gives
    // FUNC_KEY_DESC11, and 11 gives an empty string.
    if (index >= static_cast<uint32_t>(kDeviceFunctionCount)) return {};
    return "FUNC_KEY_DESC" + std::to_string(index + 1);
}

}  // namespace tessel
