/*
 * Builds the widgets of the lighting panel, places and captions them, and hands them out in groups
 * that can be shown or hidden together. The constructor creates each widget through Make, which
 * enters it in byId_ under its control id; Place and Relabel then walk fixed tables of ids and
 * find the widgets through that map. Group translates a LightingGroup into its widgets, and
 * AllGroups joins those lists, which the constructor uses to start with the groups hidden.
 * Placement and captions come from outside, so Place and Relabel have to be called before the
 * panel is complete.
 */
#include "ui/main/lighting_controls.h"

#include "lighting/lighting_palettes.h"
#include "ui/framework/field_look.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

namespace {

constexpr const char* kRgbText = "RGB";
constexpr int kMaxEditText = 260;  // number boxes and mode names hold up to 260 characters

// Skin keys of the controls, by control id.
struct SkinKey {
    int id;
    const char* key;
};
// Rows may stand in any order, since Place looks each id up by itself. The plain numbers are not
// one unbroken run: the sixth light's label is 1205, not 1204, so an id cannot be worked out by
// counting on from 1199.
constexpr SkinKey kSkinKeys[] = {
    {lighting_id::kTitle, "CONTROL_DengStatic"},
    {lighting_id::kPanelPicture, "CONTROL_DengStaPic"},
    {lighting_id::kEffectList, "CONTROL_XGcombox"},
    {lighting_id::kBrightnessLabel, "CONTROL_LightStatic"},
    {lighting_id::kBrightnessSlider, "CONTROL_LightSlider"},
    {lighting_id::kSpeedLabel, "CONTROL_SpeedStatic"},
    {lighting_id::kSpeedSlider, "CONTROL_SpeedSlider"},
    {lighting_id::kDirectionLabel, "CONTROL_BLFXStatic"},
    {lighting_id::kDirectionLeftPicture, "CONTROL_BLFXLStaPic"},
    {lighting_id::kDirectionRightPicture, "CONTROL_BLFXRStaPic"},
    {lighting_id::kReactiveLabel, "CONTROL_FYYSStatic"},
    {lighting_id::kReactiveButton, "CONTROL_FYYSButton"},
    {lighting_id::kReactiveMulticolour, "CONTROL_FYSJSStaPic"},
    {lighting_id::kReactiveMultiLabel, "CONTROL_FYSJSStatic"},
    {lighting_id::kBreathingLabel, "CONTROL_HXysStatic"},
    {lighting_id::kBreathingButton, "CONTROL_HXysButton"},
    {lighting_id::kBreathingMulticolour, "CONTROL_HXsjsStaPic"},
    {lighting_id::kBreathingMultiLabel, "CONTROL_HXsjsStatic"},
    {lighting_id::kStaticLabel, "CONTROL_JTysStatic"},
    {lighting_id::kStaticButton, "CONTROL_JTysButton"},
    {lighting_id::kUserColourLabel, "CONTROL_USERysStatic"},
    {lighting_id::kUserColourButton, "CONTROL_USERysButton"},
    {lighting_id::kBaseColourLabel, "CONTROL_USERjsStatic"},
    {lighting_id::kBaseColourButton, "CONTROL_USERjsButton"},
    {lighting_id::kToolLabel, "CONTROL_USERgjStatic"},
    {lighting_id::kToolUserColour, "CONTROL_USERgjStaPic1"},
    {lighting_id::kToolBaseColour, "CONTROL_USERgjStaPic2"},
    {lighting_id::kUserModeList, "CONTROL_umCombo"},
    {lighting_id::kSecondLabel, "CONTROL_TSysStatic"},
    {lighting_id::kSecondButton, "CONTROL_TSysButton"},
    {lighting_id::kSecondMulticolour, "CONTROL_TSsjsStaPic"},
    {lighting_id::kSecondMultiLabel, "CONTROL_TSsjsStatic"},
    {lighting_id::kThirdLabel, "CONTROL_CDysStatic"},
    {lighting_id::kThirdButton, "CONTROL_CDysButton"},
    {lighting_id::kThirdMulticolour, "CONTROL_CDsjsStaPic"},
    {lighting_id::kThirdMultiLabel, "CONTROL_CDsjsStatic"},
    {1194, "CONTROL_HONGPIC"},
    {1195, "CONTROL_HUANGPIC"},
    {1196, "CONTROL_LVPIC"},
    {1197, "CONTROL_LANPIC"},
    {lighting_id::kSinglePalette, "CONTROL_ColorCombo"},
    {1224, "CONTROL_UserColorCombo1"},
    {1225, "CONTROL_UserColorCombo2"},
    {1226, "CONTROL_UserColorCombo3"},
    {1227, "CONTROL_UserColorCombo4"},
    {1228, "CONTROL_UserColorCombo5"},
    {1229, "CONTROL_UserColorCombo6"},
    {1199, "CONTROL_UserColorComboStatic1"},
    {1200, "CONTROL_UserColorComboStatic2"},
    {1201, "CONTROL_UserColorComboStatic3"},
    {1202, "CONTROL_UserColorComboStatic4"},
    {1203, "CONTROL_UserColorComboStatic5"},
    {1205, "CONTROL_UserColorComboStatic6"},
    {lighting_id::kReportRateLabel, "CONTROL_UsbStatic"},
    {lighting_id::kRgbLabel, "CONTROL_RGBStatic"},
    {1208, "COLOR_R"},
    {1209, "COLOR_G"},
    {1210, "COLOR_B"},
    {1211, "CONTROL_Color1"},
    {1212, "CONTROL_Color2"},
    {1213, "CONTROL_Color3"},
    {1214, "CONTROL_Color4"},
    {1215, "CONTROL_Color5"},
    {1216, "CONTROL_Color6"},
    {1217, "CONTROL_Color7"},
    {1218, "CONTROL_Color8"},
};

// Labels and their keys in section "LIGHT".
struct LabelKey {
    int id;
    const char* key;
};
// A label without a row here keeps its text when Relabel runs, as the static, second and third
// colour labels and the RGB label do. Keys may repeat: the reactive, breathing and user colour
// labels share "Color", so one text serves all three.
constexpr LabelKey kLabelKeys[] = {
    {lighting_id::kTitle, "Deng"},
    {lighting_id::kBrightnessLabel, "Light"},
    {lighting_id::kSpeedLabel, "Speed"},
    {lighting_id::kDirectionLabel, "FX"},
    {lighting_id::kReactiveLabel, "Color"},
    {lighting_id::kReactiveMultiLabel, "DC"},
    {lighting_id::kBreathingLabel, "Color"},
    {lighting_id::kBreathingMultiLabel, "DC"},
    {lighting_id::kUserColourLabel, "Color"},
    {lighting_id::kBaseColourLabel, "JColor"},
    {lighting_id::kToolLabel, "Tool"},
    {lighting_id::kReportRateLabel, "Usb"},
    {1199, "UserDeng1"},
    {1200, "UserDeng2"},
    {1201, "UserDeng3"},
    {1202, "UserDeng4"},
    {1203, "UserDeng5"},
    {1205, "UserDeng6"},
};

// The panel's own widgets follow the skin's dark surface: legends in #e8e8e8, fields in the keycap colour with
// the keycaps' lighter edge.
constexpr const char* kLabelStyle = "color: #e8e8e8; background: transparent;";

}  // namespace

// Creates a control and registers it in one step, so that no widget is left out of byId_. The id
// is passed again among args for the classes whose constructors want it; the Qt classes get just
// the parent window.
template <typename Control, typename... Args>
Control* LightingControls::Make(int controlId, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    // A plain pointer that owns nothing. Ids must be distinct: a second control under the same id
    // would replace the first here, and the styling loop, Place and Relabel would then pass the
    // first one by.
    byId_[controlId] = control;
    return control;
}

// The order matters at the end: styling walks byId_ and hiding walks the groups, so both have to
// follow the last Make.
LightingControls::LightingControls(QWidget& window) : window_(window) {
    QWidget* w = &window_;
    using namespace lighting_id;
    title = Make<QLabel>(kTitle, w);
    panelPicture = Make<CPictureStatic>(kPanelPicture, w, kPanelPicture);
    effectList = Make<QComboBox>(kEffectList, w);
    brightnessLabel = Make<QLabel>(kBrightnessLabel, w);
    brightness = Make<CBitmapSlider>(kBrightnessSlider, w, kBrightnessSlider);
    speedLabel = Make<QLabel>(kSpeedLabel, w);
    speed = Make<CBitmapSlider>(kSpeedSlider, w, kSpeedSlider);
    directionLabel = Make<QLabel>(kDirectionLabel, w);
    directionLeft = Make<CPictureStatic>(kDirectionLeftPicture, w, kDirectionLeftPicture);
    directionRight = Make<CPictureStatic>(kDirectionRightPicture, w, kDirectionRightPicture);
    reactiveLabel = Make<QLabel>(kReactiveLabel, w);
    reactiveButton = Make<CColourButton>(kReactiveButton, w, kReactiveButton);
    reactiveMulticolour = Make<CPictureStatic>(kReactiveMulticolour, w, kReactiveMulticolour);
    reactiveMultiLabel = Make<QLabel>(kReactiveMultiLabel, w);
    breathingLabel = Make<QLabel>(kBreathingLabel, w);
    breathingButton = Make<CColourButton>(kBreathingButton, w, kBreathingButton);
    breathingMulticolour = Make<CPictureStatic>(kBreathingMulticolour, w, kBreathingMulticolour);
    breathingMultiLabel = Make<QLabel>(kBreathingMultiLabel, w);
    staticLabel = Make<QLabel>(kStaticLabel, w);
    staticButton = Make<CColourButton>(kStaticButton, w, kStaticButton);
    userColourLabel = Make<QLabel>(kUserColourLabel, w);
    userColourButton = Make<CColourButton>(kUserColourButton, w, kUserColourButton);
    baseColourLabel = Make<QLabel>(kBaseColourLabel, w);
    baseColourButton = Make<CColourButton>(kBaseColourButton, w, kBaseColourButton);
    toolLabel = Make<QLabel>(kToolLabel, w);
    toolUserColour = Make<CPictureStatic>(lighting_id::kToolUserColour, w, lighting_id::kToolUserColour);
    toolBaseColour = Make<CPictureStatic>(lighting_id::kToolBaseColour, w, lighting_id::kToolBaseColour);
    userModeList = Make<QComboBox>(kUserModeList, w);
    // Must come before lineEdit(), which returns null for a combo box that is not editable.
    userModeList->setEditable(true);
    // Pressing Enter in the box would otherwise add the typed name to the list as a new entry.
    userModeList->setInsertPolicy(QComboBox::NoInsert);
    userModeList->lineEdit()->setMaxLength(kMaxEditText);
    secondLabel = Make<QLabel>(kSecondLabel, w);
    secondButton = Make<CColourButton>(kSecondButton, w, kSecondButton);
    secondMulticolour = Make<CPictureStatic>(kSecondMulticolour, w, kSecondMulticolour);
    secondMultiLabel = Make<QLabel>(kSecondMultiLabel, w);
    thirdLabel = Make<QLabel>(kThirdLabel, w);
    thirdButton = Make<CColourButton>(kThirdButton, w, kThirdButton);
    thirdMulticolour = Make<CPictureStatic>(kThirdMulticolour, w, kThirdMulticolour);
    thirdMultiLabel = Make<QLabel>(kThirdMultiLabel, w);
    // Picture i takes id i, so kGridPictures needs at least as many entries as grid; the number
    // boxes and presets below pair up in the same way.
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = Make<CPictureStatic>(kGridPictures[i], w, kGridPictures[i]);
    palettes[kSinglePaletteBox] = Make<CColorComboBox>(kSinglePalette, w, kSinglePalette, PaletteLines(0));
    for (std::size_t i = 0; i < kLightPalettes.size(); ++i) {
        // Shifted by one because the light palettes begin at slot 1: light 0 gets palettes[1] and
        // PaletteLines(1), light 5 gets palettes[6] and PaletteLines(6). The labels are not
        // shifted, so light i belongs to palettes[i + 1] and lightLabels[i]. The palettes array
        // must therefore be at least one longer than kLightPalettes.
        palettes[i + 1] = Make<CColorComboBox>(kLightPalettes[i], w, kLightPalettes[i], PaletteLines(i + 1));
        lightLabels[i] = Make<QLabel>(kLightLabels[i], w);
    }
    reportRateLabel = Make<QLabel>(kReportRateLabel, w);
    rgbLabel = Make<QLabel>(kRgbLabel, w);
    // Set once here, as this caption is the same in each language and has no row in kLabelKeys.
    rgbLabel->setText(QString::fromLatin1(kRgbText));
    // Hidden by hand because no group contains this label, so the loop over AllGroups() at the end
    // does not reach it.
    rgbLabel->hide();
    for (std::size_t i = 0; i < numberBoxes.size(); ++i) {
        numberBoxes[i] = Make<QLineEdit>(kNumberBoxes[i], w);
        numberBoxes[i]->setMaxLength(kMaxEditText);
    }
    for (std::size_t i = 0; i < presets.size(); ++i) presets[i] = Make<CPictureStatic>(kPresets[i], w, kPresets[i]);
    // The casts also match classes derived from these Qt types. Picking by type means a new label,
    // list or edit box gets its look without being named here, provided it was created through
    // Make.
    for (const auto& [id, control] : byId_) {
        if (qobject_cast<QLabel*>(control) != nullptr) control->setStyleSheet(QString::fromLatin1(kLabelStyle));
        if (qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QLineEdit*>(control) != nullptr)
            control->setStyleSheet(QString::fromLatin1(kFieldStyleSheet));
    }
    // Closed until the lighting state says otherwise.
    for (QWidget* control : AllGroups()) control->hide();
}

// Can be called again with another layout file, since it creates nothing and just places the
// existing widgets anew. A row whose id has no control is skipped.
void LightingControls::Place(const std::string& layoutFile) {
    for (const SkinKey& s : kSkinKeys) {
        if (QWidget* control = Control(s.id)) PlaceControl(*control, layoutFile, kSkinButtonSection, s.key);
    }
}

// Call it again after a change of language; without a lookup the present captions stay.
void LightingControls::Relabel(const TextLookup& text) {
    if (!text) return;
    for (const LabelKey& l : kLabelKeys) {
        // qobject_cast gives null for a null pointer too, so this one test covers both an id
        // without a control and a control that is not a label.
        if (auto* label = qobject_cast<QLabel*>(Control(l.id)))
            label->setText(QString::fromStdString(text(TextSection::Light, l.key)));
    }
}

// Null for an unknown id, so callers have to test the result. The widget stays with the window and
// must not be deleted by the caller.
QWidget* LightingControls::Control(int controlId) const {
    const auto it = byId_.find(controlId);
    return it == byId_.end() ? nullptr : it->second;
}

// Each call builds a new list of pointers to the same widgets, so changing the list changes
// nothing in the panel.
std::vector<QWidget*> LightingControls::Group(LightingGroup group) const {
    switch (group) {
        case LightingGroup::EffectList: return {effectList};
        case LightingGroup::Brightness: return {brightnessLabel, brightness};
        case LightingGroup::Speed: return {speedLabel, speed};
        case LightingGroup::Direction: return {directionLabel, directionLeft, directionRight};
        case LightingGroup::GridPictures: return {grid.begin(), grid.end()};
        // Kept apart from ReactiveColour, so the label can be switched without its button. Showing
        // the reactive colour with its label takes both groups, whereas the breathing group brings
        // its own label.
        case LightingGroup::ColourLabel: return {reactiveLabel};
        case LightingGroup::ReactiveColour: return {reactiveButton, reactiveMulticolour, reactiveMultiLabel};
        case LightingGroup::BreathingColour:
            return {breathingLabel, breathingButton, breathingMulticolour, breathingMultiLabel};
        case LightingGroup::SinglePalette: return {palettes[kSinglePaletteBox]};
        case LightingGroup::LightPalettes: {
            // Starts at slot 1 to leave out the single palette, which is a group of its own. With
            // six lights the list holds palettes 1 to 6 followed by six labels, 12 widgets in all.
            std::vector<QWidget*> controls(palettes.begin() + 1, palettes.end());
            controls.insert(controls.end(), lightLabels.begin(), lightLabels.end());
            return controls;
        }
        case LightingGroup::StaticColour: return {staticLabel, staticButton};
        case LightingGroup::UserModes:
            return {userColourLabel, userColourButton, baseColourLabel, baseColourButton,
                    toolLabel,       toolUserColour,   toolBaseColour,  userModeList};
        case LightingGroup::SecondColour: return {secondLabel, secondButton, secondMulticolour, secondMultiLabel};
        case LightingGroup::ThirdColour: return {thirdLabel, thirdButton, thirdMulticolour, thirdMultiLabel};
        case LightingGroup::Trigger:       // the trigger pictures are never shown and have nothing to set
        case LightingGroup::SwitchButton:  // the main window's own button
        // Named instead of covered by a default, so that a compiler can warn when a new group has
        // no case. These three reach the empty list below, which callers can loop over without a
        // special test.
        case LightingGroup::Count: break;
    }
    return {};
}

// The widgets come in the order of the LightingGroup values, and none appears twice because no
// widget is in two groups. Title, panel picture, report rate label, number boxes and presets are
// in no group, so hiding this list leaves them as they are.
std::vector<QWidget*> LightingControls::AllGroups() const {
    std::vector<QWidget*> controls;
    for (std::size_t g = 0; g < kLightingGroupCount; ++g) {
        const std::vector<QWidget*> group = Group(static_cast<LightingGroup>(g));
        controls.insert(controls.end(), group.begin(), group.end());
    }
    return controls;
}

}  // namespace tessel
