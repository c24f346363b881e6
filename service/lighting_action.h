// What the window's lighting panel asks of the keyboard's lighting: one user action (or a read) on the lighting
// of the profile the window shows, carried out by the keyboard model on its worker with the same calls of the
// lighting model, and so the same bytes, as the panel made itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lighting/lighting_model.h"

namespace tessel {

struct LightingAction {
    enum class Kind {
        // Reads of the shown profile's lighting, each followed by the record's user mode written back and its key
        // colours sent, as every refresh of the panel does: the plain form, the form of a profile button (its own
        // colour modes come with it), the form of a keyboard's arrival.
        Read,
        ReadOnAttach,
        ReadOnArrival,
        SelectEffect,  // value: the effect list's line
        Brightness,    // value: 0..5
        SpeedPosition,  // value: the slider's position
        Direction,      // side
        ReactiveColour,   // colour
        BreathingColour,  // colour
        ToggleBreathingMulticolour,
        ToggleReactiveMulticolour,
        GridColour,   // value: 0..3
        PaletteLine,  // box, value: the line
        Preset,       // value: 1..8
        SelectUserMode,  // value: 0..3
        PaintKey,        // value: the key's control id
        RecolourBaseKeys,  // colour
        PaintTool,         // value: the tool
        UserColour,        // colour
        RenameUserMode,    // name
        OpenPanel,
        ClosePanel,
        // Default with the panel open: the lighting record back to the default and, when the keyboard offers
        // per-key colours, the user modes to the template; then read again.
        Reset,
        ReportRate,  // value: 0..3
    };

    Kind kind = Kind::Read;
    int profile = 0;  // the profile the window shows, 0..2
    int value = 0;
    std::size_t box = 0;
    Colour colour = 0;
    DirectionSide side = DirectionSide::Left;
    std::string name;

    // Whether the action reads the lighting again (a read, or a reset that ends with one).
    bool Reads() const { return kind == Kind::Read || kind == Kind::ReadOnAttach || kind == Kind::ReadOnArrival || kind == Kind::Reset; }
};

// What an action did, with the lighting as it stands after it.
struct LightingActionOutcome {
    LightingModel lighting;
    bool reread = false;          // the action read the lighting (or tried to)
    bool read = false;            // a read's settings block could be read
    LightingWrite write;          // what a change sent
    std::optional<Colour> painted;  // PaintKey: the colour painted
    std::vector<int> recoloured;    // RecolourBaseKeys: the controls recoloured
    bool renamed = false;           // RenameUserMode: the name was stored
};

// Carries the action out on lighting (kept across actions: the panel's model) through link and files.
LightingActionOutcome CarryOutLightingAction(LightingModel& lighting, DeviceLink& link, const UserColourFiles& files,
                                             const LightingAction& action);

}  // namespace tessel
