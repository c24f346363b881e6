// What is printed on each key of the keyboard picture, by the key's skin key ("KEY_01E", "FUNC_G1", "KEY_FN").
#pragma once

#include <string>

#include "tools/skin_generator/control_painter.h"

namespace tessel::skingen {

struct KeyLook {
    KeyLegend legend;
    bool darkRow = false;  // modifiers, function row and other keys drawn a shade darker
};

// False when the skin key names no key of the keyboard picture.
bool LookUpKey(const std::string& skinKey, KeyLook& look);

}  // namespace tessel::skingen
