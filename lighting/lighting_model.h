// The lighting model: the keyboard's effect list and its three lighting records, the decoded state of the
// profile the window shows, the selected effect line, the panel's open state, the per-key colours of the user
// modes, and every write that changes them. Each write goes to the keyboard at once, between BeginUpdate and
// EndUpdate; lighting never waits for Apply. The window's lighting panel and tesselctl's light command both
// drive this model, so both send the same bytes for the same change.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/report_transport.h"
#include "lighting/decoded_lighting.h"
#include "lighting/effect_table.h"
#include "lighting/lighting_visibility.h"
#include "profiles/light_mode_file.h"
#include "profiles/user_colour_files.h"

namespace tessel {

// A value the model refuses (out of its range, or an effect the keyboard does not list); nothing is sent.
inline constexpr int kResultBadValue = -301;

// The outcome of a change: whether it sent anything, and the device result of what it sent.
struct LightingWrite {
    bool sent = false;
    int result = kResultDone;  // kResultDone when nothing needed sending
    bool Ok() const { return result == kResultDone; }
};

enum class DirectionSide { Left, Right };

// Paint tools of the user modes.
inline constexpr int kToolUserColour = 0;  // paints with the user colour and clears the base-colour flag
inline constexpr int kToolBaseColour = 1;  // paints with the base colour and sets the flag

// Per-key colours: 160 LEDs, red, green and blue each.
inline constexpr std::size_t kKeyColourBytes = kKeyEntryCount * 3;
using KeyColourRow = std::array<uint8_t, kKeyColourBytes>;

struct UserModeState {
    int mode = 0;  // UserMode: the colour bank of the profile shown, 0..3
    ModeTools tools;
    std::array<std::string, kUserModeCount> names;
};

class LightingModel {
public:
    // The profile the window shows (UiProfile), 0..2; another value is ignored.
    int UiProfile() const { return uiProfile_; }
    void SetUiProfile(int profile);

    // Reads the effect list and the three records and decodes the record of UiProfile; then the panel state of
    // UiProfile (a stored 1 opens it, anything else leaves it). Returns 0, or -1 when the settings block cannot
    // be read: the effect list is then empty and everything else keeps its value. A record whose read fails
    // keeps its previous contents.
    int ReadLightingState(DeviceLink& link, const UserColourFiles& files);
    // The form used when a keyboard has just arrived: when the keyboard offers the per-key effect it also
    // refills the user-mode names and loads and sends the present user mode's key colours.
    int ReadLightingStateOnAttach(DeviceLink& link, const UserColourFiles& files);
    // The form used on a keyboard's arrival: before the attach form loads the present mode, the base-colour flags
    // of every user mode of every profile are set again from the colours (RecomputeBaseFlags).
    int ReadLightingStateOnArrival(DeviceLink& link, const UserColourFiles& files);
    // In every user mode of profiles 0..2 a key is flagged base-coloured exactly when its stored colour equals
    // the mode's base colour, so that it follows the next base colour; a light-mode file is rewritten (once)
    // only when a flag changed. Each profile's table row and flags take its present mode.
    void RecomputeBaseFlags(const UserColourFiles& files);

    const EffectList& Effects() const { return effects_; }
    const EffectLines& Lines() const { return lines_; }
    // The record of profile 0..2 as last read or written (profile 0's for another number).
    const LightingRecordBytes& Record(int profile) const;
    const DecodedLighting& State() const { return state_; }
    bool PanelOpen() const { return panelOpen_; }

    // The selected line of the effect list and its effect number; nothing when no line is selected.
    std::optional<int> SelectedLine() const { return selectedLine_; }
    std::optional<int> SelectedEffect() const;

    // Brings the selection in line with the decoded state (the effect list line of the effect code; see
    // EffectNumberOfCode). The window runs it on every refresh.
    void RefreshSelection();
    // The groups the panel shows at a moment: for Select and Open those of the selected line's effect, for
    // Refresh those of the decoded effect code. None while the panel is closed.
    LightingGroups Visibility(LightingMoment moment) const;

    // Chooses a line of the effect list: writes the effect's code at +0 and, when the effect has one, its
    // direction at +3. A line whose effect is not in the effect table is selected but writes nothing.
    LightingWrite SelectEffect(DeviceLink& link, int line);
    // The same for an effect number: its first line; kResultBadValue when the keyboard does not list it.
    LightingWrite SelectEffectNumber(DeviceLink& link, int number);

    // Opening and closing the panel store its state for UiProfile in the panel-state file (false when that
    // file cannot be written; the model's state changes all the same).
    bool OpenPanel(const UserColourFiles& files);
    bool ClosePanel(const UserColourFiles& files);
    // The panel's open state as the window shows it, without storing it.
    void ShowPanelOpen(bool open) { panelOpen_ = open; }

    // Parameters of the effect, written to UiProfile's record.
    LightingWrite SetBrightness(DeviceLink& link, int value);             // 0..5 at +1, only on change
    LightingWrite SetSpeed(DeviceLink& link, int value);                  // 0..5 at +2, only on change
    LightingWrite SetSpeedPosition(DeviceLink& link, int position);       // slider position p is speed 5 - p
    LightingWrite SetDirection(DeviceLink& link, DirectionSide side);     // 0xFF (left) or 0 at +3
    LightingWrite ChooseReactiveColour(DeviceLink& link, Colour colour);  // 0 at +4, red, green, blue at +5
    LightingWrite ChooseBreathingColour(DeviceLink& link, Colour colour);
    LightingWrite ToggleBreathingMulticolour(DeviceLink& link);  // the new flag at +4
    LightingWrite ToggleReactiveMulticolour(DeviceLink& link);   // both flags flip; the plain flag at +4
    LightingWrite SetGridColour(DeviceLink& link, int index);    // 0..3 at +17
    // Box 0 (lines 0..6) at +10; boxes 1..6 (lines 0..7) at +4..+9.
    LightingWrite SetPaletteLine(DeviceLink& link, std::size_t box, int line);
    // Preset 1..8: 0 at +4, its red, green, blue at +5; the decoded state stays as it was.
    LightingWrite ApplyPreset(DeviceLink& link, int preset);

    // Slider positions of the decoded state, within 0..5.
    int BrightnessPosition() const;
    int SpeedPosition() const;

    // Per-key colours of UiProfile's user mode.
    const UserModeState& UserModes() const { return userModes_; }
    const KeyColourRow& KeyColours(int profile) const;
    bool BaseColoured(int profile, int led) const;

    // Reads the four mode names of UiProfile.
    void ReloadModeNames(const UserColourFiles& files);
    // Makes mode 0..3 UiProfile's user mode: writes it at +23, stores it as the present mode, then loads and
    // sends its key colours.
    LightingWrite SelectUserMode(DeviceLink& link, const UserColourFiles& files, int mode);
    // Loads the present mode of UiProfile (tools, colours and base-colour flags) and sends its key colours.
    LightingWrite LoadUserModeColours(DeviceLink& link, const UserColourFiles& files);
    // Loads the same without sending: the keyboard has the colours already (another program sent them).
    void ReloadUserModeColours(const UserColourFiles& files);
    // Sends UiProfile's key colours to bank UserMode: nine writes of 54 bytes (LEDs 0..161; 160 and 161, which
    // no key has, are sent as 0).
    LightingWrite SendKeyColours(DeviceLink& link);
    // Puts colours into UiProfile's present user mode as painted (not base-coloured) keys: the mode's colours are
    // loaded from its light-mode file, the given LEDs (0..159; others are skipped) take their colours, the file
    // keeps them and the whole table is sent once.
    LightingWrite SetKeyColours(DeviceLink& link, const UserColourFiles& files, const std::vector<LedColour>& colours);
    // Paints the key of a control (key button, G key or Fn) with the tool's colour when the per-key effect is
    // selected and the tool is 0 or 1: sends the LED's colour, keeps it in the table and the light-mode file.
    // Returns the colour painted; nothing when the key was left alone.
    std::optional<Colour> PaintKey(DeviceLink& link, const UserColourFiles& files, int controlId);
    // A new base colour: every base-coloured key takes it, and all key colours are sent. Returns the controls
    // recoloured (none when the colour is the base colour already).
    std::vector<int> RecolourBaseKeys(DeviceLink& link, const UserColourFiles& files, Colour colour);
    // The paint tool and the user colour of the present mode, stored with its base colour.
    bool SetPaintTool(const UserColourFiles& files, int tool);
    bool SetUserColour(const UserColourFiles& files, Colour colour);
    // Renames the present mode.
    bool RenameUserMode(const UserColourFiles& files, std::string_view name);

private:
    struct Field {
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    // One bracket: BeginUpdate, a WriteLighting per field at UiProfile x 42 + offset, EndUpdate.
    LightingWrite WriteFields(DeviceLink& link, const std::vector<Field>& fields);
    LightingWrite WriteColourFields(DeviceLink& link, Colour colour);
    void ReadRecords(DeviceLink& link);
    void LoadKeyColoursOfMode(const UserColourFiles& files);
    bool PerKeyEffectSelected() const;

    int uiProfile_ = 0;
    EffectList effects_{};
    EffectLines lines_{};
    std::array<LightingRecordBytes, kProfileCount> records_{};
    DecodedLighting state_{};
    bool panelOpen_ = false;
    std::optional<int> selectedLine_;

    UserModeState userModes_{};
    std::array<KeyColourRow, kProfileCount> keyColours_{};
    std::array<std::bitset<kKeyEntryCount>, kProfileCount> baseColoured_{};
};

}  // namespace tessel
