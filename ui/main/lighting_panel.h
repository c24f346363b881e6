// The lighting panel's state as the keyboard holds it: read on attach and after a change made on the keyboard.
// The panel's controls come with the lighting model; until then it keeps what it read.
#pragma once

#include <optional>

#include "device/lighting_record.h"
#include "device/report_transport.h"

namespace tessel {

class LightingPanel {
public:
    // Reads the lighting record of profile (0..2). False, keeping the last state, when the keyboard does not
    // answer.
    bool ReadLightingState(DeviceLink& link, int profile);
    // Shows the state read last.
    void RefreshLightingPanel();

    // LightingPanelOpen: key clicks paint colours instead of opening the key editor.
    bool IsOpen() const { return open_; }
    const std::optional<LightingState>& State() const { return state_; }

private:
    std::optional<LightingState> state_;
    bool open_ = false;
};

}  // namespace tessel
