// What the configuration model tells the main window about its key buttons: the assigned mark, the tooltip,
// a redraw of the keyboard, and the pending-changes flag. The GUI implements it; tests record the calls.
// Buttons are named by their control id (KeyButtonMap, GKeyButtons).
#pragma once

#include <span>
#include <string>

#include "config/configuration_image.h"

namespace tessel {

class KeyMarkSink {
public:
    virtual ~KeyMarkSink() = default;
    virtual void SetMarked(int controlId, bool marked) = 0;
    virtual void SetTooltip(int controlId, const std::string& text) = 0;
    // What the key's record now does (a default record when it does what it says), for a sink that shows it on
    // the key; macros are the configuration's, for a macro's name. The record and macros are only lent.
    virtual void SetAssignment(int /*controlId*/, const KeyRecord& /*record*/, std::span<const MacroRecord> /*macros*/) {}
    // Redraw the keyboard map (and apply the flip view) after a refresh.
    virtual void RedrawKeyboard() = 0;
    virtual void SetChangesPending(bool pending) = 0;
};

}  // namespace tessel
