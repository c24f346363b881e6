#include "config/key_button_map.h"

namespace tessel {

const std::array<KeyButton, kKeyButtonCount> KeyButtonMap{{
    {1058, 0x01E, 0x1E, 61},   // A
    {1075, 0x030, 0x30, 86},   // B
    {1073, 0x02E, 0x2E, 84},   // C
    {1060, 0x020, 0x20, 63},   // D
    {1046, 0x012, 0x12, 43},   // E
    {1061, 0x021, 0x21, 64},   // F
    {1062, 0x022, 0x22, 65},   // G
    {1063, 0x023, 0x23, 66},   // H
    {1051, 0x017, 0x17, 48},   // I
    {1064, 0x024, 0x24, 67},   // J
    {1065, 0x025, 0x25, 68},   // K
    {1066, 0x026, 0x26, 69},   // L
    {1077, 0x032, 0x32, 88},   // M
    {1076, 0x031, 0x31, 87},   // N
    {1052, 0x018, 0x18, 49},   // O
    {1053, 0x019, 0x19, 50},   // P
    {1044, 0x010, 0x10, 41},   // Q
    {1047, 0x013, 0x13, 44},   // R
    {1059, 0x01F, 0x1F, 62},   // S
    {1048, 0x014, 0x14, 45},   // T
    {1050, 0x016, 0x16, 47},   // U
    {1074, 0x02F, 0x2F, 85},   // V
    {1045, 0x011, 0x11, 42},   // W
    {1072, 0x02D, 0x2D, 83},   // X
    {1049, 0x015, 0x15, 46},   // Y
    {1071, 0x02C, 0x2C, 82},   // Z
    {1030, 0x002, 0x02, 21},   // 1
    {1031, 0x003, 0x03, 22},   // 2
    {1032, 0x004, 0x04, 23},   // 3
    {1033, 0x005, 0x05, 24},   // 4
    {1034, 0x006, 0x06, 25},   // 5
    {1035, 0x007, 0x07, 26},   // 6
    {1036, 0x008, 0x08, 27},   // 7
    {1037, 0x009, 0x09, 28},   // 8
    {1038, 0x00A, 0x0A, 29},   // 9
    {1039, 0x00B, 0x0B, 30},   // 0
    {1070, 0x01C, 0x1C, 73},   // Enter
    {1022, 0x001, 0x01, 0},    // Esc
    {1043, 0x00E, 0x0E, 33},   // Backspace
    {1056, 0x00F, 0x0F, 40},   // Tab
    {1090, 0x039, 0x39, 103},  // Space
    {1040, 0x00C, 0x0C, 31},   // Minus
    {1041, 0x00D, 0x0D, 32},   // Equals
    {1054, 0x01A, 0x1A, 51},   // Left bracket
    {1055, 0x01B, 0x1B, 52},   // Right bracket
    {1042, 0x02B, 0x2B, 53},   // Backslash
    {1067, 0x027, 0x27, 70},   // Semicolon
    {1068, 0x028, 0x28, 71},   // Quote
    {1029, 0x029, 0x29, 20},   // Grave
    {1078, 0x033, 0x33, 89},   // Comma
    {1079, 0x034, 0x34, 90},   // Period
    {1080, 0x035, 0x35, 91},   // Slash
    {1010, 0x03B, 0x3B, 1},    // F1
    {1011, 0x03C, 0x3C, 2},    // F2
    {1012, 0x03D, 0x3D, 3},    // F3
    {1013, 0x03E, 0x3E, 4},    // F4
    {1014, 0x03F, 0x3F, 5},    // F5
    {1015, 0x040, 0x40, 6},    // F6
    {1023, 0x041, 0x41, 7},    // F7
    {1024, 0x042, 0x42, 8},    // F8
    {1025, 0x043, 0x43, 9},    // F9
    {1026, 0x044, 0x44, 10},   // F10
    {1027, 0x057, 0x57, 11},   // F11
    {1028, 0x058, 0x58, 12},   // F12
    {1091, 0x137, 0xB7, 14},   // Print Screen
    {1093, 0x045, 0x45, 16},   // Pause
    {1094, 0x152, 0xD2, 34},   // Insert
    {1097, 0x153, 0xD3, 54},   // Delete
    {1095, 0x147, 0xC7, 35},   // Home
    {1098, 0x14F, 0xCF, 55},   // End
    {1096, 0x149, 0xC9, 36},   // Page Up
    {1099, 0x151, 0xD1, 56},   // Page Down
    {1103, 0x148, 0xC8, 95},   // Up
    {1101, 0x150, 0xD0, 115},  // Down
    {1100, 0x14B, 0xCB, 114},  // Left
    {1102, 0x14D, 0xCD, 116},  // Right
    {1092, 0x046, 0x46, 15},   // Scroll Lock
    {1069, 0x03A, 0x3A, 60},   // Caps Lock
    {1088, 0x15D, 0xDD, 106},  // Menu (App)
    {1083, 0x01D, 0x1D, 100},  // Left Ctrl
    {1089, 0x11D, 0x9D, 108},  // Right Ctrl
    {1082, 0x02A, 0x2A, 80},   // Left Shift
    {1081, 0x036, 0x36, 93},   // Right Shift
    {1085, 0x038, 0x38, 102},  // Left Alt
    {1086, 0x138, 0xB8, 104},  // Right Alt
    {1084, 0x15B, 0xDB, 101},  // Left Win
    {1087, 0x15C, 0xDC, 199},  // Right Win (no colour entry)
    {1115, 0x04F, 0x4F, 97},   // Num 1
    {1116, 0x050, 0x50, 98},   // Num 2
    {1117, 0x051, 0x51, 99},   // Num 3
    {1112, 0x04B, 0x4B, 77},   // Num 4
    {1113, 0x04C, 0x4C, 78},   // Num 5
    {1114, 0x04D, 0x4D, 79},   // Num 6
    {1108, 0x047, 0x47, 57},   // Num 7
    {1109, 0x048, 0x48, 58},   // Num 8
    {1110, 0x049, 0x49, 59},   // Num 9
    {1120, 0x052, 0x52, 118},  // Num 0
    {1104, 0x145, 0xC5, 37},   // Num Lock
    {1118, 0x11C, 0x9C, 109},  // Num Enter
    {1119, 0x053, 0x53, 119},  // Num Del (.)
    {1105, 0x135, 0xB5, 38},   // Num /
    {1106, 0x037, 0x37, 39},   // Num *
    {1107, 0x04A, 0x4A, 107},  // Num -
    {1111, 0x04E, 0x4E, 110},  // Num +
}};

const std::array<GKeyButton, kGKeyButtonCount> GKeyButtons{{
    {1000, 256, 265, 74},
    {1001, 257, 266, 94},
    {1002, 258, 267, 75},
    {1003, 259, 268, 96},
    {1004, 260, 269, 76},
    {1140, 261, 270, kNoLed},
    {1141, 262, 271, kNoLed},
    {1142, 263, 272, kNoLed},
    {1143, 264, 273, kNoLed},
}};

std::optional<int> KeyButtonPositionOf(int controlId) {
    for (std::size_t i = 0; i < KeyButtonMap.size(); ++i) {
        if (KeyButtonMap[i].controlId == controlId) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> GKeyPositionOf(int controlId) {
    for (std::size_t i = 0; i < GKeyButtons.size(); ++i) {
        if (GKeyButtons[i].controlId == controlId) return static_cast<int>(i);
    }
    return std::nullopt;
}

uint16_t GKeyRecord(int n, bool gKeyBankB) {
    const GKeyButton& g = GKeyButtons.at(static_cast<std::size_t>(n));
    return gKeyBankB ? g.recordBankB : g.recordBankA;
}

std::optional<uint16_t> KeyRecordOfControl(int controlId, bool gKeyBankB) {
    if (const auto g = GKeyPositionOf(controlId)) return GKeyRecord(*g, gKeyBankB);
    if (const auto k = KeyButtonPositionOf(controlId)) return KeyButtonMap[static_cast<std::size_t>(*k)].recordIndex;
    return std::nullopt;
}

std::optional<uint8_t> LedIndexOfControl(int controlId) {
    if (controlId == kFnControlId) return kFnLedIndex;
    if (const auto g = GKeyPositionOf(controlId)) return GKeyButtons[static_cast<std::size_t>(*g)].ledIndex;
    if (const auto k = KeyButtonPositionOf(controlId)) return KeyButtonMap[static_cast<std::size_t>(*k)].ledIndex;
    return std::nullopt;
}

}  // namespace tessel
