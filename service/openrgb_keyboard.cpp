/*
 * Turns the keyboard's key tables and the skin's layout file into the device description that
 * clients are served. KeyboardLeds collects the keys that have an LED and their places, MatrixOf
 * lays those places out on a grid, and DescribeKeyboard joins both with the modes and the current
 * colours. The order of the LED vector ties the results together: matrix cells, device LEDs and
 * device colours are all indexed by position in it, so the same vector must feed all three.
 */
#include "service/openrgb_keyboard.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/cini_file.h"
#include "config/key_button_map.h"
#include "profiles/config_names.h"

namespace tessel {

namespace {

constexpr const char* kButtonSection = "BUTTONINFO";
// Read for a key the layout does not list, so that an absent key passes through the same hidden
// test as a listed one.
constexpr const char* kMissingPlace = "1,1,1,1";
// The keyboard map's key pitch is 36 pixels (32-pixel buttons, 4-pixel gaps); the matrix counts half keys.
constexpr int kHalfKeyPixels = 18;

constexpr const char* kDeviceName = "Tessel keyboard";
constexpr const char* kDeviceVendor = "Morvane";
constexpr const char* kDeviceDescription = "Per-key RGB keyboard served by Tessel";
constexpr const char* kZoneName = "Keyboard";

// The index is written as at least three upper-case hex digits: record 0x2A gives KEY_02A.
std::string KeySkinName(uint16_t recordIndex) {
    char name[16];
    std::snprintf(name, sizeof name, "KEY_%03X", static_cast<unsigned>(recordIndex));
    return name;
}

std::optional<SkinRect> PlaceOf(const CIniFile& layout, const std::string& key) {
    const SkinRect rect = ParseSkinRect(layout.GetString(kButtonSection, key, kMissingPlace).value_or(kMissingPlace));
    if (IsHiddenPlacement(rect)) return std::nullopt;
    return rect;
}

}  // namespace

// Entries whose LED number is kLedCount or more are left out, because DescribeKeyboard uses the
// number as an index into the colour row.
std::vector<KeyboardLed> KeyboardLeds(const std::filesystem::path& layoutFile) {
    const CIniFile layout(layoutFile.string());
    std::vector<KeyboardLed> leds;
    for (const KeyButton& key : KeyButtonMap) {
        if (key.ledIndex >= kLedCount) continue;
        leds.push_back({key.ledIndex, RecordName(key.recordIndex), PlaceOf(layout, KeySkinName(key.recordIndex))});
    }
    // The table counts from 0 but names count from 1: entry 0 is called G1 and placed by FUNC_G1.
    for (std::size_t n = 0; n < GKeyButtons.size(); ++n) {
        if (GKeyButtons[n].ledIndex >= kLedCount) continue;
        const std::string number = std::to_string(n + 1);
        leds.push_back({GKeyButtons[n].ledIndex, "G" + number, PlaceOf(layout, "FUNC_G" + number)});
    }
    leds.push_back({kFnLedIndex, "Fn", PlaceOf(layout, "KEY_FN")});
    std::sort(leds.begin(), leds.end(), [](const KeyboardLed& a, const KeyboardLed& b) { return a.led < b.led; });
    return leds;
}

openrgb::SdkZone MatrixOf(const std::vector<KeyboardLed>& leds) {
    openrgb::SdkZone zone;
    zone.name = kZoneName;
    std::set<int> tops;
    int left = 0;
    bool any = false;
    for (const KeyboardLed& l : leds) {
        if (!l.place) continue;
        tops.insert(l.place->y);
        left = any ? std::min(left, l.place->x) : l.place->x;
        any = true;
    }
    if (!any) return zone;
    const std::vector<int> rows(tops.begin(), tops.end());
    // Cells taken, row by row; columns grow as keys need them.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> cells;
    uint32_t width = 0;
    for (std::size_t i = 0; i < leds.size(); ++i) {
        if (!leds[i].place) continue;
        const auto row = static_cast<uint32_t>(std::lower_bound(rows.begin(), rows.end(), leds[i].place->y) - rows.begin());
        // Half a unit is added before dividing, so a key snaps to the nearest column: 50 pixels
        // from the left edge gives (50 + 9) / 18 = 3.
        auto column = static_cast<uint32_t>((leds[i].place->x - left + kHalfKeyPixels / 2) / kHalfKeyPixels);
        while (cells.count({row, column})) ++column;
        // The position in leds is stored, not the keyboard's LED number; the two differ as soon as
        // a number is skipped.
        cells[{row, column}] = static_cast<uint32_t>(i);
        width = std::max(width, column + 1);
    }
    zone.height = static_cast<uint32_t>(rows.size());
    zone.width = width;
    zone.map.assign(static_cast<std::size_t>(zone.height) * width, openrgb::kNoLedInCell);
    for (const auto& [at, index] : cells) zone.map[at.first * width + at.second] = index;
    return zone;
}

openrgb::SdkDevice DescribeKeyboard(const std::vector<KeyboardLed>& leds, const KeyboardModes& modes,
                                    const KeyColourRow& keyColours) {
    openrgb::SdkDevice device;
    device.type = openrgb::kDeviceTypeKeyboard;
    device.name = kDeviceName;
    device.vendor = kDeviceVendor;
    device.description = kDeviceDescription;
    device.location = "USB";
    device.modes = modes.modes;
    device.activeMode = modes.active;
    device.zone = MatrixOf(leds);
    for (const KeyboardLed& l : leds) {
        device.leds.push_back({l.name, static_cast<uint32_t>(l.led)});
        // Three bytes per LED: LED 5 starts at byte 15. Red goes into the lowest byte, so red
        // 0x10, green 0x20, blue 0x30 become 0x302010.
        const auto at = static_cast<std::size_t>(l.led) * 3;
        device.colours.push_back(static_cast<openrgb::SdkColour>(keyColours[at]) |
                                 (static_cast<openrgb::SdkColour>(keyColours[at + 1]) << 8) |
                                 (static_cast<openrgb::SdkColour>(keyColours[at + 2]) << 16));
    }
    return device;
}

}  // namespace tessel
