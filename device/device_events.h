// What the device link asks of the main window when the keyboard speaks on its own (base/keyboard_events.h): the
// device link's name for it.
#pragma once

#include "base/keyboard_events.h"

namespace tessel {

using DeviceEvents = KeyboardEvents;

}  // namespace tessel
