/*
 * Carries out one panel action on the lighting model and gathers what came of it. Actions that
 * read go through Read or Reset once the action's profile has been set on the model; the others go
 * through Change, which picks the matching operation. Changes leave the model's profile alone, so
 * they work on the one an earlier action set. Both paths end with a copy of the lighting in the
 * outcome.
 */
#include "service/lighting_action.h"

#include <algorithm>

#include "device/lighting_record.h"
#include "lighting/default_lighting.h"

namespace tessel {

namespace {

using Kind = LightingAction::Kind;

bool OffersPerKey(const LightingModel& lighting) {
    const EffectList& effects = lighting.Effects();
    return std::find(effects.begin(), effects.end(), kPerKeyEffect) != effects.end();
}

// A read as the panel's refresh makes it: the form of the read, then the record's user mode selected again,
// which writes it back and sends its key colours.
bool Read(LightingModel& lighting, DeviceLink& link, const UserColourFiles& files, Kind form) {
    int result = 0;
    switch (form) {
        case Kind::ReadOnAttach: result = lighting.ReadLightingStateOnAttach(link, files); break;
        case Kind::ReadOnArrival: result = lighting.ReadLightingStateOnArrival(link, files); break;
        default: result = lighting.ReadLightingState(link, files); break;
    }
    lighting.RefreshSelection();
    const int mode = lighting.State().userMode;
    // A failed read gives no mode to write back, and a mode outside 0..kUserModeCount - 1 selects
    // nothing, so both skip this step. The returned value tells of the read alone.
    if (result == 0 && mode >= 0 && mode < kUserModeCount) lighting.SelectUserMode(link, files, mode);
    return result == 0;
}

// Default with the panel open: the profile's record and, when the keyboard offers per-key colours, its user
// modes go back to the defaults; the keyboard is then read as it holds them.
bool Reset(LightingModel& lighting, DeviceLink& link, const UserColourFiles& files) {
    // CarryOutLightingAction has just set this profile from the action, so the user modes and the
    // record are reset for the same one.
    const int profile = lighting.UiProfile();
    // Asked once, before anything is reset, so that one answer governs both the reset of the user
    // modes and the reload of their names.
    const bool perKey = OffersPerKey(lighting);
    if (perKey) ResetUserModes(files, profile);
    WriteDefaultLighting(link, profile);
    // Must follow both resets, or the model would take up the settings from before them.
    const int result = lighting.ReadLightingState(link, files);
    if (perKey) lighting.ReloadModeNames(files);
    lighting.RefreshSelection();
    const int mode = lighting.State().userMode;
    if (result == 0 && mode >= 0 && mode < kUserModeCount) lighting.SelectUserMode(link, files, mode);
    return result == 0;
}

LightingWrite Change(LightingModel& lighting, DeviceLink& link, const UserColourFiles& files,
                     const LightingAction& a, LightingActionOutcome& out) {
    switch (a.kind) {
        case Kind::SelectEffect: return lighting.SelectEffect(link, a.value);
        case Kind::Brightness: return lighting.SetBrightness(link, a.value);
        case Kind::SpeedPosition: return lighting.SetSpeedPosition(link, a.value);
        case Kind::Direction: return lighting.SetDirection(link, a.side);
        case Kind::ReactiveColour: return lighting.ChooseReactiveColour(link, a.colour);
        case Kind::BreathingColour: return lighting.ChooseBreathingColour(link, a.colour);
        case Kind::ToggleBreathingMulticolour: return lighting.ToggleBreathingMulticolour(link);
        case Kind::ToggleReactiveMulticolour: return lighting.ToggleReactiveMulticolour(link);
        case Kind::GridColour: return lighting.SetGridColour(link, a.value);
        case Kind::PaletteLine: return lighting.SetPaletteLine(link, a.box, a.value);
        case Kind::Preset: return lighting.ApplyPreset(link, a.value);
        case Kind::SelectUserMode: return lighting.SelectUserMode(link, files, a.value);
        // From here to ClosePanel, results go into out where there are any, and the returned
        // LightingWrite keeps its default values.
        case Kind::PaintKey: out.painted = lighting.PaintKey(link, files, a.value); return {};
        case Kind::RecolourBaseKeys: out.recoloured = lighting.RecolourBaseKeys(link, files, a.colour); return {};
        case Kind::PaintTool: lighting.SetPaintTool(files, a.value); return {};
        case Kind::UserColour: lighting.SetUserColour(files, a.colour); return {};
        case Kind::RenameUserMode: out.renamed = lighting.RenameUserMode(files, a.name); return {};
        case Kind::OpenPanel: lighting.OpenPanel(files); return {};
        case Kind::ClosePanel: lighting.ClosePanel(files); return {};
        // Takes its profile from the action and does not go through the lighting model, unlike the
        // changes above.
        case Kind::ReportRate: return {true, WriteReportRate(link, a.profile, a.value)};
        // These four count as reads, so CarryOutLightingAction sends them to Read or Reset and
        // they do not arrive here.
        case Kind::Read:
        case Kind::ReadOnAttach:
        case Kind::ReadOnArrival:
        case Kind::Reset: break;
    }
    return {};
}

}  // namespace

LightingActionOutcome CarryOutLightingAction(LightingModel& lighting, DeviceLink& link, const UserColourFiles& files,
                                             const LightingAction& action) {
    LightingActionOutcome out;
    if (action.Reads()) {
        out.reread = true;
        // Has to come before the read, because Reset asks the model for its profile.
        lighting.SetUiProfile(action.profile);
        out.read = action.kind == Kind::Reset ? Reset(lighting, link, files) : Read(lighting, link, files, action.kind);
    } else {
        out.write = Change(lighting, link, files, action, out);
    }
    // Copied last, so the outcome shows the lighting as the action left it, even when a read
    // failed.
    out.lighting = lighting;
    return out;
}

}  // namespace tessel
