// Switch mode of the keyboard picture (the hidden Switch command): while it is on, a click on a key button
// toggles that key's switch-mode word instead of opening the key editor, and every key button shows its word:
// the first colour picture for 0, the second for any other value.
#pragma once

#include <QImage>
#include <functional>

#include "config/config_locks.h"
#include "ui/main/keyboard_map.h"

namespace tessel {

class SwitchMode {
public:
    // colour0 and colour1 are the window's two colour pictures; pendingChanges receives SetChangesPending.
    SwitchMode(KeyboardMap& keys, const QImage& colour0, const QImage& colour1,
               std::function<void(bool)> pendingChanges);

    bool IsOn() const { return on_; }
    // Inverts the mode and redraws every key button: with its word while on, with its ordinary faces when off.
    void Toggle(ConfigSets* sets, int activeProfile);
    // Off, with the ordinary faces back (a profile switch).
    void TurnOff();
    // A click while the mode is on. A key button's word is toggled and the key drawn with it, and the edits are
    // pending; G keys, Fn and the D buttons have no word and the click does nothing. Returns whether the click
    // was taken (always while the mode is on: the key editor does not open).
    bool OnKeyClick(int controlId, ConfigSets* sets, int activeProfile);

private:
    void ShowWord(CPngButton& button, uint32_t word);

    KeyboardMap& keys_;
    const QImage& colour0_;
    const QImage& colour1_;
    std::function<void(bool)> pendingChanges_;
    bool on_ = false;
};

}  // namespace tessel
