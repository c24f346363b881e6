// One table of lighting changes and the exact bytes each writes to the keyboard, starting from the simulated
// keyboard's factory state on profile 0 with a fresh per-user folder. The lighting model's tests, tesselctl's
// light command and the window's lighting panel all make these changes, each in its own way, and compare what
// the keyboard received with the same rows.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/key_button_map.h"
#include "device/command_report.h"
#include "device/command_set.h"

namespace tessel::test {

// One write report as the keyboard received it: its command, address and data bytes.
struct WrittenBytes {
    uint8_t command = 0;
    uint16_t address = 0;
    std::vector<uint8_t> data;
    bool operator==(const WrittenBytes&) const = default;
};

inline void PrintTo(const WrittenBytes& w, std::ostream* os) {
    *os << "{command 0x" << std::hex << int{w.command} << ", address " << std::dec << w.address << ", data";
    for (const uint8_t b : w.data) *os << ' ' << int{b};
    *os << '}';
}

// The lighting and key-colour writes among the reports received (reads and update brackets left out).
inline std::vector<WrittenBytes> LightingWritesOf(const std::vector<Report>& reports) {
    std::vector<WrittenBytes> writes;
    for (const Report& r : reports) {
        const uint8_t command = r[kReportCommandOffset];
        if (command != static_cast<uint8_t>(CommandCode::WriteLighting) &&
            command != static_cast<uint8_t>(CommandCode::WriteKeyColours))
            continue;
        const auto begin = r.begin() + kReportDataOffset;
        writes.push_back({command, ReportAddress(r), std::vector<uint8_t>(begin, begin + r[kReportLengthOffset])});
    }
    return writes;
}

inline WrittenBytes LightingBytes(uint16_t address, std::vector<uint8_t> data) {
    return {static_cast<uint8_t>(CommandCode::WriteLighting), address, std::move(data)};
}

// The nine key-colour writes of a user mode never painted (every key red, LEDs without a key 0) to a bank.
inline std::vector<WrittenBytes> UnpaintedModeWrites(int bank) {
    std::vector<uint8_t> colours(9 * 54, 0);
    const auto paintRed = [&](uint8_t led) {
        if (led < kLedCount) colours[static_cast<std::size_t>(led) * 3] = 255;
    };
    for (const KeyButton& key : KeyButtonMap) paintRed(key.ledIndex);
    for (const GKeyButton& key : GKeyButtons) paintRed(key.ledIndex);
    paintRed(kFnLedIndex);
    std::vector<WrittenBytes> writes;
    for (int c = 0; c < 9; ++c) {
        const auto from = colours.begin() + c * 54;
        writes.push_back({static_cast<uint8_t>(CommandCode::WriteKeyColours),
                          static_cast<uint16_t>(bank * 512 + c * 54), std::vector<uint8_t>(from, from + 54)});
    }
    return writes;
}

// What a row changes; value is the effect number, the brightness, the keyboard's speed (the slider position is
// 5 - speed), the direction byte (0xFF left, 0 right), the colour as 0x00BBGGRR, the preset 1..8 or the user
// mode 0..3. tesselctl's arguments are the window's numbers: the slider position, the user mode counted from 1.
enum class LightingControl { Effect, Brightness, Speed, Direction, Colour, Preset, UserMode };

struct LightingChange {
    std::string name;
    LightingControl control;
    int value;
    std::vector<std::string> cliArguments;  // tesselctl light's options that make the change
    std::vector<WrittenBytes> writes;       // in order
};

// The factory state of profile 0: effect 1, brightness 5, speed 3, direction 0.
inline std::vector<LightingChange> LightingChanges() {
    std::vector<LightingChange> rows{
        {"Effect6WritesCodeAndDirection",
         LightingControl::Effect,
         6,
         {"--effect", "6"},
         {LightingBytes(0, {2}), LightingBytes(3, {0xFF})}},
        {"Effect17WritesOnlyTheCode", LightingControl::Effect, 17, {"--effect", "17"}, {LightingBytes(0, {17})}},
        {"Effect7IsCode4Direction0",
         LightingControl::Effect,
         7,
         {"--effect", "7"},
         {LightingBytes(0, {4}), LightingBytes(3, {0})}},
        {"Brightness2", LightingControl::Brightness, 2, {"--brightness", "2"}, {LightingBytes(1, {2})}},
        {"BrightnessUnchangedWritesNothing", LightingControl::Brightness, 5, {"--brightness", "5"}, {}},
        {"Speed0", LightingControl::Speed, 0, {"--speed", "5"}, {LightingBytes(2, {0})}},
        {"DirectionLeft", LightingControl::Direction, 0xFF, {"--direction", "left"}, {LightingBytes(3, {0xFF})}},
        {"DirectionRight", LightingControl::Direction, 0, {"--direction", "right"}, {LightingBytes(3, {0})}},
        {"ColourOrange",
         LightingControl::Colour,
         0x0080FF,
         {"--colour", "FF8000"},
         {LightingBytes(4, {0}), LightingBytes(5, {0xFF, 0x80, 0x00})}},
        {"Preset3",
         LightingControl::Preset,
         3,
         {"--preset", "3"},
         {LightingBytes(4, {0}), LightingBytes(5, {0, 126, 255})}},
    };
    LightingChange mode{
        "UserMode2SendsItsKeyColours", LightingControl::UserMode, 2, {"--mode", "3"}, {LightingBytes(23, {2})}};
    for (WrittenBytes& w : UnpaintedModeWrites(2)) mode.writes.push_back(std::move(w));
    rows.push_back(std::move(mode));
    return rows;
}

}  // namespace tessel::test
