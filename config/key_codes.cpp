/*
 * Relates the identities of a key to one another: program key code, virtual key, pick-list
 * position, keyboard device code and display-name key. One list of rows, kKeyRows, is the source;
 * constexpr builders turn it into a table by record index, a table by virtual key and the pick
 * list. Queries by key code go through RecordIndexOf to a row, while queries by choice or device
 * code scan the rows and turn the row number back into a code. KeyCodeFromKeyMessage uses both the
 * record table and the virtual-key table to decide which key a window message means. The tables
 * are constant, so the queries share no changing state and need no order of calls.
 */
#include "config/key_codes.h"

#include <algorithm>

#include "config/text_format.h"

namespace tessel {

namespace {

// Source form of a key, carrying its own code; KeyInfo drops the code because the position in
// KeyInfoTable implies it. List order matters where rows share a virtual key or a choice: the
// first one supplies the entry in the virtual-key table and the pick list.
struct KeyRow {
    // Must map to a record index no other row uses, since BuildKeyInfoTable would let the later
    // row overwrite the earlier one.
    uint16_t code;
    uint8_t vk;
    // Differs from vk on the keypad digits and decimal point: code 0x047 is 0x67 with Num Lock on
    // and 0x24 (Home) with it off. It is not entered in VirtualKeyTable, where 0x24 belongs to the
    // separate Home key, 0x147.
    uint8_t altVk;
    // The mouse and roll keys use 107 to 111, beyond the pick list's last index of 105: they are
    // left out of KeyPickList, yet KeyCodeOfChoice still finds them.
    uint16_t choice;
    // Two rows may share a device code; the reverse lookup then gives the lower record row. Pause
    // (0x045) and Break (0x146) both use 0x48, which comes back as 0x045.
    uint8_t deviceCode;
    const char* nameKey;
};

constexpr uint16_t N = kNoChoice;

// Every key the program knows, by code. Standard keys: US-layout virtual key and HID keyboard usage.
constexpr KeyRow kKeyRows[] = {
    {0x001, 0x1B, 0x1B, 37, 0x29, "IDS_KEYBOARD_ESC"},
    {0x002, 0x31, 0x31, 26, 0x1E, "IDS_KEYBOARD_1"},
    {0x003, 0x32, 0x32, 27, 0x1F, "IDS_KEYBOARD_2"},
    {0x004, 0x33, 0x33, 28, 0x20, "IDS_KEYBOARD_3"},
    {0x005, 0x34, 0x34, 29, 0x21, "IDS_KEYBOARD_4"},
    {0x006, 0x35, 0x35, 30, 0x22, "IDS_KEYBOARD_5"},
    {0x007, 0x36, 0x36, 31, 0x23, "IDS_KEYBOARD_6"},
    {0x008, 0x37, 0x37, 32, 0x24, "IDS_KEYBOARD_7"},
    {0x009, 0x38, 0x38, 33, 0x25, "IDS_KEYBOARD_8"},
    {0x00A, 0x39, 0x39, 34, 0x26, "IDS_KEYBOARD_9"},
    {0x00B, 0x30, 0x30, 35, 0x27, "IDS_KEYBOARD_0"},
    {0x00C, 0xBD, 0xBD, 41, 0x2D, "IDS_KEYBOARD_MINUS"},
    {0x00D, 0xBB, 0xBB, 42, 0x2E, "IDS_KEYBOARD_EQU"},
    {0x00E, 0x08, 0x08, 38, 0x2A, "IDS_KEYBOARD_BS"},
    {0x00F, 0x09, 0x09, 39, 0x2B, "IDS_KEYBOARD_TAB"},
    {0x010, 'Q', 'Q', 16, 0x14, "IDS_KEYBOARD_Q"},
    {0x011, 'W', 'W', 22, 0x1A, "IDS_KEYBOARD_W"},
    {0x012, 'E', 'E', 4, 0x08, "IDS_KEYBOARD_E"},
    {0x013, 'R', 'R', 17, 0x15, "IDS_KEYBOARD_R"},
    {0x014, 'T', 'T', 19, 0x17, "IDS_KEYBOARD_T"},
    {0x015, 'Y', 'Y', 24, 0x1C, "IDS_KEYBOARD_Y"},
    {0x016, 'U', 'U', 20, 0x18, "IDS_KEYBOARD_U"},
    {0x017, 'I', 'I', 8, 0x0C, "IDS_KEYBOARD_I"},
    {0x018, 'O', 'O', 14, 0x12, "IDS_KEYBOARD_O"},
    {0x019, 'P', 'P', 15, 0x13, "IDS_KEYBOARD_P"},
    {0x01A, 0xDB, 0xDB, 43, 0x2F, "IDS_KEYBOARD_SB1"},
    {0x01B, 0xDD, 0xDD, 44, 0x30, "IDS_KEYBOARD_SB2"},
    {0x01C, 0x0D, 0x0D, 36, 0x28, "IDS_KEYBOARD_ENTER"},
    {0x01D, 0xA2, 0xA2, 98, 0xE0, "IDS_KEYBOARD_LCTRL"},
    {0x01E, 'A', 'A', 0, 0x04, "IDS_KEYBOARD_A"},
    {0x01F, 'S', 'S', 18, 0x16, "IDS_KEYBOARD_S"},
    {0x020, 'D', 'D', 3, 0x07, "IDS_KEYBOARD_D"},
    {0x021, 'F', 'F', 5, 0x09, "IDS_KEYBOARD_F"},
    {0x022, 'G', 'G', 6, 0x0A, "IDS_KEYBOARD_G"},
    {0x023, 'H', 'H', 7, 0x0B, "IDS_KEYBOARD_H"},
    {0x024, 'J', 'J', 9, 0x0D, "IDS_KEYBOARD_J"},
    {0x025, 'K', 'K', 10, 0x0E, "IDS_KEYBOARD_K"},
    {0x026, 'L', 'L', 11, 0x0F, "IDS_KEYBOARD_L"},
    {0x027, 0xBA, 0xBA, 46, 0x33, "IDS_KEYBOARD_SEM"},
    {0x028, 0xDE, 0xDE, 47, 0x34, "IDS_KEYBOARD_QUOT"},
    {0x029, 0xC0, 0xC0, 48, 0x35, "IDS_KEYBOARD_AID1"},
    {0x02A, 0xA0, 0xA0, 99, 0xE1, "IDS_KEYBOARD_LSHIFT"},
    {0x02B, 0xDC, 0xDC, 45, 0x31, "IDS_KEYBOARD_AV"},
    {0x02C, 'Z', 'Z', 25, 0x1D, "IDS_KEYBOARD_Z"},
    {0x02D, 'X', 'X', 23, 0x1B, "IDS_KEYBOARD_X"},
    {0x02E, 'C', 'C', 2, 0x06, "IDS_KEYBOARD_C"},
    {0x02F, 'V', 'V', 21, 0x19, "IDS_KEYBOARD_V"},
    {0x030, 'B', 'B', 1, 0x05, "IDS_KEYBOARD_B"},
    {0x031, 'N', 'N', 13, 0x11, "IDS_KEYBOARD_N"},
    {0x032, 'M', 'M', 12, 0x10, "IDS_KEYBOARD_M"},
    {0x033, 0xBC, 0xBC, 49, 0x36, "IDS_KEYBOARD_COMMA"},
    {0x034, 0xBE, 0xBE, 50, 0x37, "IDS_KEYBOARD_PER"},
    {0x035, 0xBF, 0xBF, 51, 0x38, "IDS_KEYBOARD_VIR"},
    {0x036, 0xA1, 0xA1, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},
    {0x037, 0x6A, 0x6A, 81, 0x55, "IDS_KEYBOARD_S_AST"},
    {0x038, 0xA4, 0xA4, 100, 0xE2, "IDS_KEYBOARD_LALT"},
    {0x039, 0x20, 0x20, 40, 0x2C, "IDS_KEYBOARD_SPACE"},
    {0x03A, 0x14, 0x14, 78, 0x39, "IDS_KEYBOARD_CAPS"},
    {0x03B, 0x70, 0x70, 52, 0x3A, "IDS_KEYBOARD_F1"},
    {0x03C, 0x71, 0x71, 53, 0x3B, "IDS_KEYBOARD_F2"},
    {0x03D, 0x72, 0x72, 54, 0x3C, "IDS_KEYBOARD_F3"},
    {0x03E, 0x73, 0x73, 55, 0x3D, "IDS_KEYBOARD_F4"},
    {0x03F, 0x74, 0x74, 56, 0x3E, "IDS_KEYBOARD_F5"},
    {0x040, 0x75, 0x75, 57, 0x3F, "IDS_KEYBOARD_F6"},
    {0x041, 0x76, 0x76, 58, 0x40, "IDS_KEYBOARD_F7"},
    {0x042, 0x77, 0x77, 59, 0x41, "IDS_KEYBOARD_F8"},
    {0x043, 0x78, 0x78, 60, 0x42, "IDS_KEYBOARD_F9"},
    {0x044, 0x79, 0x79, 61, 0x43, "IDS_KEYBOARD_F10"},
    {0x045, 0x13, 0x13, 65, 0x48, "IDS_KEYBOARD_PAUSE"},
    {0x046, 0x91, 0x91, 77, 0x47, "IDS_KEYBOARD_SCROLL"},
    {0x047, 0x67, 0x24, 91, 0x5F, "IDS_KEYBOARD_S_7"},
    {0x048, 0x68, 0x26, 92, 0x60, "IDS_KEYBOARD_S_8"},
    {0x049, 0x69, 0x21, 93, 0x61, "IDS_KEYBOARD_S_9"},
    {0x04A, 0x6D, 0x6D, 82, 0x56, "IDS_KEYBOARD_S_MINUS"},
    {0x04B, 0x64, 0x25, 88, 0x5C, "IDS_KEYBOARD_S_4"},
    {0x04C, 0x65, 0x0C, 89, 0x5D, "IDS_KEYBOARD_S_5"},
    {0x04D, 0x66, 0x27, 90, 0x5E, "IDS_KEYBOARD_S_6"},
    {0x04E, 0x6B, 0x6B, 83, 0x57, "IDS_KEYBOARD_S_PLUS"},
    {0x04F, 0x61, 0x23, 85, 0x59, "IDS_KEYBOARD_S_1"},
    {0x050, 0x62, 0x28, 86, 0x5A, "IDS_KEYBOARD_S_2"},
    {0x051, 0x63, 0x22, 87, 0x5B, "IDS_KEYBOARD_S_3"},
    {0x052, 0x60, 0x2D, 94, 0x62, "IDS_KEYBOARD_S_0"},
    {0x053, 0x6E, 0x2E, 95, 0x63, "IDS_KEYBOARD_S_DEL"},
    {0x054, 0x2C, 0x2C, N, 0x00, "IDS_KEYBOARD_SYSREQ"},
    {0x057, 0x7A, 0x7A, 62, 0x44, "IDS_KEYBOARD_F11"},
    {0x058, 0x7B, 0x7B, 63, 0x45, "IDS_KEYBOARD_F12"},
    {0x064, 0x7C, 0x7C, N, 0x00, ""},  // F13
    {0x070, 0xFF, 0xFF, N, 0x88, "IDS_KEYBOARD_ROMA"},
    {0x071, 0xE9, 0xE9, N, 0x91, "IDS_KEYBOARD_KL"},
    {0x072, 0xFF, 0xFF, N, 0x90, "IDS_KEYBOARD_KR"},
    {0x073, 0xC1, 0xC1, N, 0x87, "IDS_KEYBOARD_K56"},
    {0x079, 0xFF, 0xFF, N, 0x8A, "IDS_KEYBOARD_CHG"},
    {0x07B, 0xEB, 0xEB, N, 0x8B, "IDS_KEYBOARD_N_CHG"},
    {0x07D, 0xFF, 0xFF, N, 0x89, "IDS_KEYBOARD_K14"},
    {0x07E, 0xC2, 0xC2, N, 0x85, "IDS_KEYBOARD_K107"},
    {0x110, 0xB1, 0xB1, N, 0xD0, "MEDIA_PREV_TRACK_4"},
    {0x119, 0xB0, 0xB0, N, 0xD1, "MEDIA_Next_TRACK_5"},
    {0x11C, 0x0D, 0x0D, 84, 0x58, "IDS_KEYBOARD_S_ENTER"},
    {0x11D, 0xA3, 0xA3, 102, 0xE4, "IDS_KEYBOARD_RCTRL"},
    {0x120, 0xAD, 0xAD, N, 0xCD, "MEDIA_MUTE_8"},
    {0x121, 0xB7, 0xB7, N, 0xC4, "MEDIA_CALC_17"},
    {0x122, 0xB3, 0xB3, N, 0xCE, "MEDIA_PALY_PAUSE_2"},
    {0x124, 0xB2, 0xB2, N, 0xCF, "MEDIA_STOP_PALY_3"},
    {0x12E, 0xAE, 0xAE, N, 0xC1, "MEDIA_V_LOW_6"},
    {0x130, 0xAF, 0xAF, N, 0xC0, "MEDIA_V_ADD_7"},
    {0x132, 0xAC, 0xAC, N, 0xC7, "MEDIA_WWW_HOME_9"},
    {0x135, 0x6F, 0x6F, 80, 0x54, "IDS_KEYBOARD_S_VIR"},
    {0x136, 0xA1, 0xA1, 103, 0xE5, "IDS_KEYBOARD_RSHIFT"},
    {0x137, 0x2C, 0x2C, 64, 0x46, "IDS_KEYBOARD_PRINT"},
    {0x138, 0xA5, 0xA5, 104, 0xE6, "IDS_KEYBOARD_RALT"},
    {0x145, 0x90, 0x90, 79, 0x53, "IDS_KEYBOARD_NUM"},
    {0x146, 0x03, 0x03, 66, 0x48, "IDS_KEYBOARD_BREAK"},
    {0x147, 0x24, 0x24, 69, 0x4A, "IDS_KEYBOARD_HOME"},
    {0x148, 0x26, 0x26, 73, 0x52, "IDS_KEYBOARD_UP"},
    {0x149, 0x21, 0x21, 71, 0x4B, "IDS_KEYBOARD_PAGE_UP"},
    {0x14B, 0x25, 0x25, 75, 0x50, "IDS_KEYBOARD_LEFT"},
    {0x14D, 0x27, 0x27, 76, 0x4F, "IDS_KEYBOARD_RIGHT"},
    {0x14F, 0x23, 0x23, 70, 0x4D, "IDS_KEYBOARD_END"},
    {0x150, 0x28, 0x28, 74, 0x51, "IDS_KEYBOARD_DOWN"},
    {0x151, 0x22, 0x22, 72, 0x4E, "IDS_KEYBOARD_PAGE_DOWN"},
    {0x152, 0x2D, 0x2D, 67, 0x49, "IDS_KEYBOARD_INSERT"},
    {0x153, 0x2E, 0x2E, 68, 0x4C, "IDS_KEYBOARD_DELETE"},
    {0x15B, 0x5B, 0x5B, 101, 0xE3, "IDS_KEYBOARD_LWIN"},
    {0x15C, 0x5C, 0x5C, 105, 0xE7, "IDS_KEYBOARD_RWIN"},
    {0x15D, 0x5D, 0x5D, 97, 0x65, "IDS_KEYBOARD_APP"},
    {0x15E, 0xFF, 0xFF, N, 0x81, "IDS_KEYBOARD_POWER"},
    {0x15F, 0x5F, 0x5F, N, 0x82, "IDS_KEYBOARD_SLEEP"},
    {0x161, 0xD1, 0xD1, 110, 0xF4, "IDS_KEYBOARD_ROLL_UP"},
    {0x162, 0xD2, 0xD2, 111, 0xF5, "IDS_KEYBOARD_ROLL_DOWN"},
    {0x163, 0xFF, 0xFF, N, 0x83, "IDS_KEYBOARD_WAKE"},
    {0x165, 0xAA, 0xAA, N, 0xC6, "MEDIA_WWW_SEARCH_15"},
    {0x166, 0xAB, 0xAB, N, 0xCC, "MEDIA_WWW_FAVORITE_14"},
    {0x167, 0xA8, 0xA8, N, 0xCB, "MEDIA_WWW_REFRESH_10"},
    {0x168, 0xA9, 0xA9, N, 0xCA, "MEDIA_WWW_STOP_11"},
    {0x169, 0xA7, 0xA7, N, 0xC9, "MEDIA_WWW_FORWARD_13"},
    {0x16A, 0xA6, 0xA6, N, 0xC8, "MEDIA_WWW_BACK_12"},
    {0x16B, 0xB6, 0xB6, N, 0xC5, "MEDIA_MY_PC_16"},
    {0x16C, 0xB4, 0xB4, N, 0xC3, "MEDIA_MAIL_18"},
    {0x16D, 0xB5, 0xB5, N, 0xC2, "MEDIA_PALYER_1"},
    {0x16E, 0x88, 0x88, N, 0x00, "IDS_KEYBOARD_MOU_PANLEFT"},
    {0x16F, 0x89, 0x89, N, 0x00, "IDS_KEYBOARD_MOU_PANRIGHT"},
    {0x170, 0x8A, 0x8A, N, 0x00, "IDS_KEYBOARD_MOU_DBCLICK"},
    {0x171, 0x01, 0x01, 107, 0xF1, "IDS_KEYBOARD_MOU_LEFT"},
    {0x172, 0x02, 0x02, 108, 0xF2, "IDS_KEYBOARD_MOU_RIGHT"},
    {0x173, 0x04, 0x04, 109, 0xF3, "IDS_KEYBOARD_MOU_MIDDLE"},
    {0x174, 0x8B, 0x8B, N, 0xD2, "IDS_KEYBOARD_FUNC_ZOOMOUT"},
    {0x175, 0x8C, 0x8C, N, 0xD3, "IDS_KEYBOARD_FUNC_ZOOMIN"},
    {0x176, 0x97, 0x97, N, 0x00, "IDS_KEYBOARD_FUNC_COPY"},
    {0x177, 0x98, 0x98, N, 0x00, "IDS_KEYBOARD_FUNC_CUT"},
    {0x178, 0x99, 0x99, N, 0x00, "IDS_KEYBOARD_FUNC_PASTE"},
    {0x179, 0x9A, 0x9A, N, 0x00, "IDS_KEYBOARD_FUNC_MINI"},
    {0x17A, 0x9B, 0x9B, N, 0x00, "IDS_KEYBOARD_FUNC_MAXI"},
    {0x17B, 0x9C, 0x9C, N, 0xD4, "IDS_KEYBOARD_FUNC_WORD"},
    {0x17C, 0x9D, 0x9D, N, 0xD5, "IDS_KEYBOARD_FUNC_EXCEL"},
    {0x17D, 0x9E, 0x9E, N, 0x00, "IDS_KEYBOARD_FUNC_POWERPOINT"},
    {0x17E, 0x9F, 0x9F, N, 0x00, "IDS_KEYBOARD_FUNC_CALENDAR"},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(std::size(kKeyRows) == 156);

// Folds the two used code ranges into 256 rows: 0x01E stays 0x1E, and 0x137 becomes 0x137 - 0x80 =
// 0xB7. Codes 0x080..0x0FF land on the same rows as 0x100..0x17F, and 0x180..0x1FF wrap round to
// rows 0..127, so the result identifies a key only for codes in the documented ranges. G-key codes
// start at 0x200 - 0x100 = 256, just past the table.
constexpr int RecordIndexOfCode(uint16_t code) {
    if (code < 0x100) return code;
    if (code < 0x200) return (code - 0x80) & 0xFF;
    return code - 0x100;
}

// Rows that no key fills keep KeyInfo's defaults: zero virtual keys and device code, kNoChoice and
// an empty name key. Row 0 is one of them, and KeyCodeOfDeviceCode depends on that.
constexpr std::array<KeyInfo, kKeyInfoRows> BuildKeyInfoTable() {
    std::array<KeyInfo, kKeyInfoRows> table{};
    for (const KeyRow& row : kKeyRows) {
        table[static_cast<std::size_t>(RecordIndexOfCode(row.code))] =
            KeyInfo{row.vk, row.altVk, row.choice, row.deviceCode, row.nameKey};
    }
    return table;
}

// Virtual keys of the vk column that stand for no key: mouse buttons, pan and double click, the office
// functions without a key, and 0xFF (no virtual key).
constexpr uint8_t kVirtualKeysWithoutKey[] = {0x01, 0x02, 0x04, 0x88, 0x89, 0x8A, 0x97,
                                              0x98, 0x99, 0x9A, 0x9B, 0x9E, 0x9F, 0xFF};

// Replaces whatever the row list gave for vk. The code need not have a row of its own: 0x056,
// 0x154 and 0x155 have none, so KeyInfoOf returns a default entry for them.
struct VirtualKeyOverride {
    uint8_t vk;
    uint16_t code;
};
// Generic modifiers, the 102nd key, the main Enter and left of two right-Shift rows, Print Screen rather than
// Sys Req, and four virtual keys that stand for editing keys rather than their office functions.
constexpr VirtualKeyOverride kVirtualKeyOverrides[] = {
    {0x0D, 0x01C}, {0xA1, 0x036}, {0x2C, 0x137}, {0x10, 0x02A}, {0x11, 0x01D}, {0x12, 0x038},
    {0xE2, 0x056}, {0x8B, 0x152}, {0x8C, 0x153}, {0x9C, 0x154}, {0x9D, 0x155},
};

// Built in three passes: fill from the rows, clear the virtual keys that stand for no key, then
// apply the overrides. Clearing has to follow filling, because the fill takes 0 to mean a free
// entry and would put the cleared codes back.
constexpr std::array<uint16_t, 256> BuildVirtualKeyTable() {
    std::array<uint16_t, 256> table{};
    for (const KeyRow& row : kKeyRows) {
        // The first row keeps a shared virtual key. For 0x2C that is Sys Req (0x054), which the
        // override pass then changes to Print Screen (0x137).
        if (table[row.vk] == 0) table[row.vk] = row.code;
    }
    for (const uint8_t vk : kVirtualKeysWithoutKey) table[vk] = 0;
    for (const VirtualKeyOverride& o : kVirtualKeyOverrides) table[o.vk] = o.code;
    return table;
}

constexpr std::array<uint16_t, kPickListSize> BuildPickList() {
    std::array<uint16_t, kPickListSize> list{};
    for (const KeyRow& row : kKeyRows) {
        // The bound drops both kNoChoice and the mouse choices from 107 up, which would otherwise
        // write past the array. Where two rows share a choice the first stays: 103 gives 0x036,
        // not 0x136. No row uses 96, so that entry remains 0, the empty line.
        if (row.choice < kPickListSize && list[row.choice] == 0) list[row.choice] = row.code;
    }
    return list;
}

}  // namespace

// The builders are constant expressions, so these three tables are initialised before any dynamic
// initialiser runs and can be used from one.
const std::array<KeyInfo, kKeyInfoRows> KeyInfoTable = BuildKeyInfoTable();
const std::array<uint16_t, 256> VirtualKeyTable = BuildVirtualKeyTable();
const std::array<uint16_t, kPickListSize> KeyPickList = BuildPickList();

// Position is meaning here: the usage in slot i belongs to device code 0xC0 + i, so entries can't
// be reordered without changing the deviceCode column too. The slots after the 18 listed are zero.
const std::array<uint16_t, kMediaUsageSlots> MediaUsageTable{
    0x00E9, 0x00EA, 0x0183, 0x018A, 0x0192, 0x0194, 0x0221, 0x0223, 0x0224,
    0x0225, 0x0226, 0x0227, 0x022A, 0x00E2, 0x00CD, 0x00B7, 0x00B6, 0x00B5,
};

// KeyCapture does not consult this list; it has its own test for Print Screen (0x137), so a change
// here leaves key capture as it is.
const std::array<uint16_t, 4> ReleaseOnlyKeys{0x054, 0x071, 0x072, 0x137};

// These are the keys whose device codes are 0xC0 to 0xD1, one for each used slot of
// MediaUsageTable, though in a different order.
const std::array<uint16_t, 18> CaptureExcludedKeys{0x120, 0x130, 0x12E, 0x124, 0x122, 0x119, 0x110, 0x16D, 0x132,
                                                   0x167, 0x168, 0x16A, 0x169, 0x166, 0x165, 0x16B, 0x121, 0x16C};

int RecordIndexOf(uint16_t code) { return RecordIndexOfCode(code); }

// Inverse of RecordIndexOf for codes 0x000..0x07F and 0x100..0x17F: row 0xB7 gives 0x137. Codes
// outside those ranges do not survive the round trip.
uint16_t KeyCodeOfRecord(int row) { return static_cast<uint16_t>(row < 128 ? row : row + 0x80); }

// A non-null result does not mean the key exists: a code below 0x200 without a key gets a default
// row. The pointer refers to the constant table and stays valid.
const KeyInfo* KeyInfoOf(uint16_t code) {
    const int row = RecordIndexOf(code);
    return row < static_cast<int>(kKeyInfoRows) ? &KeyInfoTable[static_cast<std::size_t>(row)] : nullptr;
}

std::string KeyDisplayName(uint16_t code, const TextSource& texts, std::size_t maxChars) {
    const KeyInfo* info = KeyInfoOf(code);
    std::string name;
    // The name stays empty for G keys (no row), for keys without a name key such as 0x064, and
    // when the language text itself is empty; all of them take the fallback below.
    if (info != nullptr && info->nameKey[0] != '\0') name = texts.Text(info->nameKey);
    if (name.empty()) name = FormatWithInteger(texts.Text("UNKNOWN_KEY"), code);
    // Cut to maxChars characters without splitting a UTF-8 sequence.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Counts only bytes that start a character, as UTF-8 continuation bytes have the form
        // 10xxxxxx. With maxChars 2, "aéb" (61 C3 A9 62) is cut when the third starting byte is
        // met at i = 3, leaving the three bytes of "aé". A maxChars of 0 empties the name.
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && chars++ == maxChars) {
            name.resize(i);
            break;
        }
    }
    return name;
}

uint16_t ChoiceIndexOf(uint16_t code) {
    const KeyInfo* info = KeyInfoOf(code);
    return info != nullptr ? info->choiceIndex : kNoChoice;
}

// Searches the record table rather than KeyPickList, so choices past the list work as well: 107
// gives 0x171. Among rows with the same choice the lowest row is returned.
uint16_t KeyCodeOfChoice(uint16_t choice) {
    if (choice == kNoChoice) return kNoKey;
    for (std::size_t row = 0; row < kKeyInfoRows; ++row) {
        if (KeyInfoTable[row].choiceIndex == choice) return KeyCodeOfRecord(static_cast<int>(row));
    }
    return kNoKey;
}

// Unlike KeyDisplayName, this has no "UNKNOWN_KEY" fallback and does not cut the text.
std::string ChoiceName(uint16_t choice, const TextSource& texts) {
    const uint16_t code = KeyCodeOfChoice(choice);
    if (code == kNoKey) return {};
    // Cannot be null: KeyCodeOfChoice builds its codes from rows 0..255, and each of those maps
    // back to a row.
    const KeyInfo* info = KeyInfoOf(code);
    if (info->nameKey[0] == '\0') return {};
    return texts.Text(info->nameKey);
}

// Never answers Consumer: media keys, with device codes from 0xC0 up, are reported as Keyboard.
// KeyCodeOfDeviceCode accepts such a code under Keyboard, or the 16-bit usage under Consumer. A
// code without a row gives None with 0.
std::pair<DeviceClass, uint8_t> DeviceClassOf(uint16_t code) {
    const KeyInfo* info = KeyInfoOf(code);
    const uint8_t d = info != nullptr ? info->deviceCode : 0;
    if (d == 0 || d == 0xFF) return {DeviceClass::None, d};
    if (d >= 0x81 && d <= 0x83) return {DeviceClass::System, d};
    if (d >= 0xF1 && d <= 0xF8) return {DeviceClass::Mouse, d};
    return {DeviceClass::Keyboard, d};
}

// Reduces each class to a device code, then looks for the row holding it. Consumer usage 0x00E2 is
// in slot 13, so it becomes 0xC0 + 13 = 0xCD, which is the row of key 0x120.
uint16_t KeyCodeOfDeviceCode(DeviceClass deviceClass, uint16_t value) {
    uint16_t deviceCode = 0;
    switch (deviceClass) {
        case DeviceClass::Keyboard: deviceCode = value; break;
        case DeviceClass::System: deviceCode = (value >= 0x81 && value <= 0x83) ? value : 0; break;
        case DeviceClass::Consumer: {
            // Only the used slots: an unused slot's 0 is not a usage.
            const auto end = MediaUsageTable.begin() + kMediaUsageCount;
            const auto it = std::find(MediaUsageTable.begin(), end, value);
            deviceCode = it == end ? 0 : static_cast<uint16_t>(kMediaDeviceCodeBase + (it - MediaUsageTable.begin()));
            break;
        }
        // Mouse and None have no reverse lookup here.
        default: return kNoKey;
    }
    if (deviceCode > 0xFF) return kNoKey;
    // A deviceCode of 0, set above for an unknown usage or system value, matches row 0 first and
    // so returns code 0, kNoKey. This works only while row 0 holds no key, since later rows such
    // as Sys Req also have device code 0.
    for (std::size_t row = 0; row < kKeyInfoRows; ++row) {
        if (KeyInfoTable[row].deviceCode == deviceCode) return KeyCodeOfRecord(static_cast<int>(row));
    }
    return kNoKey;
}

// Weighs two readings of the message: b from the virtual key and s from the scan code with its
// extended flag. The scan code tells apart keys that share a virtual key, but is used only when it
// agrees with the virtual key; otherwise the virtual key decides. The result is 0 when neither
// yields a key.
uint16_t KeyCodeFromKeyMessage(uint32_t vk, uint32_t param) {
    constexpr uint16_t kRightShift = 0x036;
    const uint8_t vkByte = static_cast<uint8_t>(vk & 0xFF);
    const uint16_t b = VirtualKeyTable[vkByte];
    const uint16_t s = static_cast<uint16_t>((param >> 16) & 0x1FF);
    // Has to come before the comparison: generic Shift (0x10) maps to left Shift, 0x02A, and the
    // row of 0x036 holds 0xA1, so right Shift would otherwise be reported as left.
    if (s == kRightShift) return kRightShift;
    // 0xFF names no virtual key, so the scan code is all there is to go by.
    if (vkByte == 0xFF) return s;
    const uint8_t scanByte = static_cast<uint8_t>(s & 0xFF);
    // Without a scan code only the virtual key is left.
    if (scanByte == 0) return b;
    // The index is always in range: s has nine bits, and RecordIndexOf maps every value below
    // 0x200 to 0..255.
    const KeyInfo& row = KeyInfoTable[static_cast<std::size_t>(RecordIndexOf(s))];
    // The altVk test keeps keypad 7 with Num Lock off (0x24, scan 0x047) from becoming Home. The
    // last test serves generic modifiers: Ctrl (0x11) gives b = 0x01D, and right Ctrl sends s =
    // 0x11D, whose low byte 0x1D matches, so s is returned and the side is kept.
    if (row.vk == vkByte || row.altVk == vkByte || scanByte == RecordIndexOf(b)) return s;
    // Reached when the active layout moves a key: virtual key 'Q' with scan code 0x01E, the US
    // position of A, gives 0x010, the code of Q.
    return b;
}

// Compares exact codes, so Sys Req (0x054) and Print Screen (0x137) are listed separately although
// they share virtual key 0x2C.
bool IsReleaseOnlyKey(uint16_t code) {
    return std::find(ReleaseOnlyKeys.begin(), ReleaseOnlyKeys.end(), code) != ReleaseOnlyKeys.end();
}

// KeyCapture::HandleKeyMessage asks this before it records a key as held, so these keys never
// enter its held set.
bool IsCaptureExcluded(uint16_t code) {
    return std::find(CaptureExcludedKeys.begin(), CaptureExcludedKeys.end(), code) != CaptureExcludedKeys.end();
}

}  // namespace tessel
