// The lighting panel of the main window: the effect list and the controls of the effect's parameters, and per-key
// painting while the panel is open. The keyboard model owns the lighting: the panel hands every user action to it,
// which writes it to the keyboard at once on its worker (lighting never waits for Apply), and draws the lighting
// the model gives back. What the panel holds is that lighting as last given, and whether the panel is open.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lighting/lighting_model.h"
#include "service/keyboard_model.h"
#include "ui/main/lighting_controls.h"
#include "ui/main/lighting_pictures.h"

namespace tessel {

class KeyboardMap;
class ProfileBar;

// What the panel needs of the main window.
struct LightingPanelHost {
    QWidget& window;
    KeyboardMap& keys;
    ProfileBar& profiles;
    // The text of a key in a section of the language file, in the current language.
    LightingControls::TextLookup text;
    // Switches to the keyboard's active profile before the panel opens (it may ask about unsaved key edits);
    // 0 keeps the panel closed.
    std::function<int()> selectActiveProfile;
    // Redraws the key marks of the active profile (the panel's frames are gone).
    std::function<void()> redrawKeyMarks;
};

class LightingPanel : public QObject {
    Q_OBJECT
public:
    LightingPanel(LightingPanelHost host, const std::string& skinDir);
    ~LightingPanel() override;

    // Places the controls from the window's skin file.
    void Place(const std::string& layoutFile);
    // The keyboard model every change goes to, and whose lighting the panel draws.
    void Connect(KeyboardModel* keyboard);

    // Asks for the lighting of profile (0..2, which becomes the profile shown) to be read; the panel is drawn
    // again when it comes. A read that fails keeps the last state. The attach form also reloads the user modes
    // when the keyboard offers per-key colours; the arrival form sets every profile's base-colour flags again
    // first.
    void ReadLightingState(int profile);
    void ReadLightingStateOnAttach(int profile);
    // The model's lighting, read or changed, has come: drawn (whole after a read).
    void OnShownLighting(bool read);
    // Brings every control in line with the state read last.
    void RefreshLightingPanel();
    // The key colours of the present user mode were changed by another program: they are read again from its
    // light-mode file and shown on the keys (the keyboard has them already, so nothing is sent).
    void ShowChangedKeyColours();
    // The panel picture: opens a closed panel, closes an open one.
    void TogglePanel();
    void ShowLightingPanel();
    void HideLightingPanel();
    // Default with the panel open: the shown profile's lighting record goes back to the default lighting and,
    // when the keyboard offers per-key colours, its user modes to the template; the panel then shows what the
    // keyboard holds. Nothing while the panel is closed.
    void ResetLighting();
    // A report-rate button: rate 0..3 for profile.
    void SetReportRate(int profile, int rate);
    // The user chose a line of the effect list.
    void SelectEffect(int line);
    // Message 0x28D1 from an image slider: control id and position.
    void OnSliderMessage(int controlId, int position);
    // A click on a key, G-key or Fn button while the panel is open: paints it when the model says so.
    void PaintKey(int controlId);
    // New texts in the current language.
    void Relabel();

    // LightingPanelOpen: key clicks paint colours instead of opening the key editor.
    bool IsOpen() const { return open_; }
    // The state read last; nothing before the first successful read.
    std::optional<DecodedLighting> State() const;
    const LightingModel& Model() const { return model_; }
    LightingControls& Controls() { return *controls_; }

signals:
    // The user painted keys, recoloured the base-coloured ones or picked another user mode: profile's per-key
    // colours on the keyboard (and in the present user mode's light-mode file) changed.
    void KeyColoursPainted(int profile);

protected:
    // The wheel, the keys that step through the list and type-ahead are swallowed on the effect list: stepping
    // through it would send every effect on the way to the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectControls();
    void ConnectUserModeControls();
    void FillEffectList();
    void ShowSliders();
    void ShowColours();
    void ShowMulticolour();
    void ShowGridColour();
    void ShowDirection(int effectNumber);
    void PlaceDirection(int effectNumber);
    void ShowPalettes();
    void ShowGroups(const LightingGroups& groups);
    void ShowUserModeControls();
    void ShowTools();
    void ShowPicture(CPictureStatic& control, const char* name);
    void ShowPicture(CPictureStatic& control, const QString& name);
    void OnDirection(DirectionSide side);
    void OnGridPicture(int index);
    void OnPreset(int preset);
    void OnNumberBoxEdited(QLineEdit& box);
    void OnUserModePicked(int line);
    void OnUserModeRenamed();
    void OnBaseColour(Colour colour);
    void FrameKey(int controlId, Colour colour);
    // While the panel is open with the per-key effect chosen, every key with an LED is framed in the colour the
    // shown user mode holds for it (what was sent to the keyboard); another effect takes the frames away, and a
    // closed panel is left alone.
    void ShowKeyColours();
    bool Connected() const { return keyboard_ != nullptr; }
    // Sends an action on the shown profile's lighting; after runs once it has been carried out and the panel holds
    // its outcome. replaceKind: an action of the same kind not yet started gives way to this one.
    void Ask(LightingAction::Kind kind, const std::function<void(LightingAction&)>& fill = {},
             std::function<void(const LightingActionOutcome&)> after = {}, const std::string& replaceKind = {});
    void Read(LightingAction::Kind form, int profile);
    // The panel's open state stored for the shown profile (OpenPanel or ClosePanel).
    void StorePanelState(LightingAction::Kind kind);

    LightingPanelHost host_;
    LightingPictures pictures_;
    std::unique_ptr<LightingControls> controls_;
    std::string layoutFile_;
    LightingModel model_;  // the model's lighting as last given
    KeyboardModel* keyboard_ = nullptr;
    bool open_ = false;
    int panelStoresWaiting_ = 0;  // open or close states asked to be stored, not yet carried out
    bool stateRead_ = false;
};

}  // namespace tessel
