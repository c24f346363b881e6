// The controls of the lighting panel, children of the main window: made once, placed from the skin file, labelled
// from the language file, and gathered into the groups whose visibility the lighting model decides.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_source.h"
#include "lighting/decoded_lighting.h"
#include "lighting/lighting_visibility.h"
#include "ui/framework/bitmap_slider.h"
#include "ui/framework/colour_button.h"
#include "ui/framework/colour_combo_box.h"
#include "ui/framework/picture_static.h"

namespace tessel {

// Control ids of the lighting panel.
namespace lighting_id {
constexpr int kTitle = 1171;
constexpr int kPanelPicture = 1167;
constexpr int kEffectList = 1146;
constexpr int kBrightnessLabel = 1172, kBrightnessSlider = 1178;
constexpr int kSpeedLabel = 1166, kSpeedSlider = 1179;
constexpr int kDirectionLabel = 1148, kDirectionLeftPicture = 1149, kDirectionRightPicture = 1150;
constexpr int kReactiveLabel = 1151, kReactiveButton = 1152, kReactiveMulticolour = 1175, kReactiveMultiLabel = 1176;
constexpr int kBreathingLabel = 1154, kBreathingButton = 1155, kBreathingMulticolour = 1156,
              kBreathingMultiLabel = 1173;
constexpr int kStaticLabel = 1157, kStaticButton = 1158;
constexpr int kUserColourLabel = 1159, kUserColourButton = 1160, kBaseColourLabel = 1161, kBaseColourButton = 1162,
              kToolLabel = 1163, kToolUserColour = 1164, kToolBaseColour = 1165, kUserModeList = 1198;
constexpr int kSecondLabel = 1186, kSecondButton = 1187, kSecondMulticolour = 1188, kSecondMultiLabel = 1189;
constexpr int kThirdLabel = 1190, kThirdButton = 1191, kThirdMulticolour = 1192, kThirdMultiLabel = 1193;
constexpr std::array<int, 4> kGridPictures = {1194, 1195, 1196, 1197};  // red, yellow, green, blue
constexpr int kSinglePalette = 1223;
constexpr std::array<int, 6> kLightPalettes = {1224, 1225, 1226, 1227, 1228, 1229};
constexpr std::array<int, 6> kLightLabels = {1199, 1200, 1201, 1202, 1203, 1205};
constexpr int kReportRateLabel = 1204;
constexpr int kRgbLabel = 1207;
constexpr std::array<int, 3> kNumberBoxes = {1208, 1209, 1210};  // red, green, blue
constexpr std::array<int, 8> kPresets = {1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218};
}  // namespace lighting_id

struct LightingControls {
    // The text of a key in a section of the language file, in the current language.
    using TextLookup = std::function<std::string(TextSection, std::string_view key)>;

    explicit LightingControls(QWidget& window);

    // Places every control from the skin file's section "BUTTONINFO".
    void Place(const std::string& layoutFile);
    // Labels from section "LIGHT" (the effect list is filled by the panel).
    void Relabel(const TextLookup& text);
    // The controls of a group (the lighting model names the groups).
    std::vector<QWidget*> Group(LightingGroup group) const;
    // Every control of a group-governed kind: what closing the panel hides.
    std::vector<QWidget*> AllGroups() const;
    // The control with a control id; nullptr for an id the panel does not have.
    QWidget* Control(int controlId) const;

    QLabel* title;
    CPictureStatic* panelPicture;
    QComboBox* effectList;
    QLabel* brightnessLabel;
    CBitmapSlider* brightness;
    QLabel* speedLabel;
    CBitmapSlider* speed;
    QLabel* directionLabel;
    CPictureStatic* directionLeft;
    CPictureStatic* directionRight;
    QLabel* reactiveLabel;
    CColourButton* reactiveButton;
    CPictureStatic* reactiveMulticolour;
    QLabel* reactiveMultiLabel;
    QLabel* breathingLabel;
    CColourButton* breathingButton;
    CPictureStatic* breathingMulticolour;
    QLabel* breathingMultiLabel;
    QLabel* staticLabel;
    CColourButton* staticButton;
    QLabel* userColourLabel;
    CColourButton* userColourButton;
    QLabel* baseColourLabel;
    CColourButton* baseColourButton;
    QLabel* toolLabel;
    CPictureStatic* toolUserColour;
    CPictureStatic* toolBaseColour;
    QComboBox* userModeList;  // editable: a new text renames the selected mode
    QLabel* secondLabel;
    CColourButton* secondButton;
    CPictureStatic* secondMulticolour;
    QLabel* secondMultiLabel;
    QLabel* thirdLabel;
    CColourButton* thirdButton;
    CPictureStatic* thirdMulticolour;
    QLabel* thirdMultiLabel;
    std::array<CPictureStatic*, 4> grid;
    // Box 0: the single palette; boxes 1..6: lights 1..6.
    std::array<CColorComboBox*, 7> palettes;
    std::array<QLabel*, 6> lightLabels;
    QLabel* reportRateLabel;
    QLabel* rgbLabel;
    std::array<QLineEdit*, 3> numberBoxes;
    std::array<CPictureStatic*, 8> presets;

private:
    template <typename Control, typename... Args>
    Control* Make(int controlId, Args&&... args);

    QWidget& window_;
    std::map<int, QWidget*> byId_;
};

}  // namespace tessel
