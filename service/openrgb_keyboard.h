// The keyboard as the SDK server's one device: its LEDs (every key that has a colour: key buttons, G keys and
// Fn), named as tesselctl names the keys and numbered as the per-key painting numbers them, placed in one
// matrix zone where their buttons stand on the keyboard map of the main skin's layout file; its modes; and its
// colours.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/skin_rect.h"
#include "lighting/lighting_model.h"
#include "openrgb/sdk_device.h"
#include "service/openrgb_modes.h"

namespace tessel {

struct KeyboardLed {
    int led = 0;  // the keyboard's LED number, 0..159
    std::string name;
    std::optional<SkinRect> place;  // the key button's place on the keyboard map; none when the skin hides it
};

// Every LED that colours a key, in ascending LED order; places from layoutFile (section BUTTONINFO).
std::vector<KeyboardLed> KeyboardLeds(const std::filesystem::path& layoutFile);

// The matrix of the LEDs' places: a row for each distinct top edge, from the top; a column for each half key
// from the leftmost key, so that keys of the staggered rows keep their offsets. Cells hold indexes into leds.
// A key that would fall into a taken cell moves to the next free one on its right.
openrgb::SdkZone MatrixOf(const std::vector<KeyboardLed>& leds);

// The device: identity, the modes, the matrix zone, the LEDs and their colours. keyColours holds red, green
// and blue for each keyboard LED (a KeyColourRow).
openrgb::SdkDevice DescribeKeyboard(const std::vector<KeyboardLed>& leds, const KeyboardModes& modes,
                                    const KeyColourRow& keyColours);

}  // namespace tessel
