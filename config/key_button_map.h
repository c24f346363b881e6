// The main window's key buttons: for each button its control id, the key's scan code, the key record it edits
// and the LED that colours it. Shared by the GUI, the configuration model and the simulated keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tessel {

struct KeyButton {
    int controlId;
    uint16_t scanCode;     // set-1 make code, plus 0x100 for keys sent with the E0 prefix
    uint16_t recordIndex;  // key record within a profile block
    uint8_t ledIndex;      // per-key colour index; 160 or more means no colour entry
};

struct GKeyButton {
    int controlId;
    uint16_t recordBankA;  // key record while the G-key bank flag is clear
    uint16_t recordBankB;  // key record while it is set
    uint8_t ledIndex;      // 255 = no LED
};

inline constexpr std::size_t kKeyButtonCount = 104;
inline constexpr std::size_t kGKeyButtonCount = 9;
inline constexpr int kFnControlId = 1174;
inline constexpr uint8_t kFnLedIndex = 105;
inline constexpr uint8_t kNoLed = 255;
inline constexpr int kLedCount = 160;  // LED indices 0..159 have a colour entry

extern const std::array<KeyButton, kKeyButtonCount> KeyButtonMap;
extern const std::array<GKeyButton, kGKeyButtonCount> GKeyButtons;

// Position of a control id in KeyButtonMap / GKeyButtons; nothing for other ids.
std::optional<int> KeyButtonPositionOf(int controlId);
std::optional<int> GKeyPositionOf(int controlId);

// The key record a key or G-key button edits (G keys by bank); nothing for other ids.
std::optional<uint16_t> KeyRecordOfControl(int controlId, bool gKeyBankB);

// LED of a key button, a G-key button or Fn; nothing for other ids.
std::optional<uint8_t> LedIndexOfControl(int controlId);

// The G-key record of position n (0..8) in the given bank.
uint16_t GKeyRecord(int n, bool gKeyBankB);

}  // namespace tessel
