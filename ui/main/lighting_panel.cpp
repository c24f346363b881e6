#include "ui/main/lighting_panel.h"

#include <QPointer>

#include <algorithm>

#include "ui/framework/skin_placement.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/profile_bar.h"

namespace tessel {

namespace {

constexpr int kSliderMaximum = 5;    // both sliders run 0..5
constexpr int kSliderPageStep = 10;  // Page Up and Page Down move ten positions, held at the ends
constexpr int kHighestThumb = 25;    // thumb pictures 0.bmp .. 25.bmp

// The direction pictures of an effect: the base names of the left and right pictures, and the suffixes of the
// chosen and the idle side. The left side is chosen for direction 0xFF.
struct DirectionPictures {
    const char* left;
    const char* right;
    const char* chosen;
    const char* idle;
};
constexpr DirectionPictures kSpreadGather{"kuosan", "julong", "down", ""};
constexpr DirectionPictures kUpDown{"up", "down", "down", "up"};
constexpr DirectionPictures kLeftRight{"left", "right", "down", "up"};

const DirectionPictures& DirectionPicturesOf(int effect) {
    if (effect == kSpreadEffect) return kSpreadGather;
    if (effect == kUpDownEffect) return kUpDown;
    return kLeftRight;
}

// The skin-key suffix of the direction controls' placement: "2" for effects 2 and 6, "3" for 12.
const char* DirectionPlacementSuffix(int effect) {
    if (effect == 2 || effect == 6) return "2";
    if (effect == kUpDownEffect) return "3";
    return "";
}

}  // namespace

LightingPanel::LightingPanel(LightingPanelHost host, const std::string& skinDir)
    : host_(std::move(host)), pictures_(skinDir), controls_(std::make_unique<LightingControls>(host_.window)) {
    LightingControls& c = *controls_;
    for (CBitmapSlider* slider : {c.brightness, c.speed}) {
        slider->SetRange(0, kSliderMaximum);
        slider->SetPageStep(kSliderPageStep);
    }
    // Each thumb shows the slider's value, on the scale tesselctl prints: the picture of that number. Before the
    // first refresh both sit at 0.
    for (CBitmapSlider* slider : {c.brightness, c.speed}) slider->SetThumb(pictures_.Get(QStringLiteral("0")));
    ShowPicture(*c.panelPicture, "dengup");
    for (std::size_t i = 0; i < c.presets.size(); ++i) ShowPicture(*c.presets[i], QStringLiteral("Color%1").arg(i + 1));
    // A number box takes the keyboard focus only when the user clicks it: no cursor waits in a box nobody chose.
    for (QLineEdit* box : c.numberBoxes) box->setFocusPolicy(Qt::ClickFocus);
    ShowGroups(LightingGroups{});
    ConnectControls();
    ConnectUserModeControls();
}

LightingPanel::~LightingPanel() = default;

void LightingPanel::Place(const std::string& layoutFile) {
    layoutFile_ = layoutFile;
    controls_->Place(layoutFile);
}

void LightingPanel::Connect(KeyboardModel* keyboard) {
    if (keyboard_ != nullptr) disconnect(keyboard_, nullptr, this, nullptr);
    keyboard_ = keyboard;
    if (keyboard_ != nullptr) connect(keyboard_, &KeyboardModel::ShownLightingChanged, this, &LightingPanel::OnShownLighting);
}

std::optional<DecodedLighting> LightingPanel::State() const {
    if (!stateRead_) return std::nullopt;
    return model_.State();
}

void LightingPanel::Ask(LightingAction::Kind kind, const std::function<void(LightingAction&)>& fill,
                        std::function<void(const LightingActionOutcome&)> after, const std::string& replaceKind) {
    if (!Connected()) return;
    LightingAction action;
    action.kind = kind;
    action.profile = model_.UiProfile();
    if (fill) fill(action);
    QPointer<LightingPanel> self(this);
    keyboard_->ChangeLighting(
        action,
        [self, after = std::move(after)](const LightingActionOutcome& outcome) {
            if (self != nullptr && after) after(outcome);
        },
        replaceKind);
}

void LightingPanel::Read(LightingAction::Kind form, int profile) {
    if (profile >= 0 && profile < kProfileCount) model_.SetUiProfile(profile);
    Ask(form, [profile](LightingAction& a) { a.profile = profile; });
}

void LightingPanel::StorePanelState(LightingAction::Kind kind) {
    if (!Connected()) return;
    ++panelStoresWaiting_;
    Ask(kind, {}, [this](const auto&) { --panelStoresWaiting_; });
}

void LightingPanel::ReadLightingState(int profile) { Read(LightingAction::Kind::Read, profile); }

void LightingPanel::ReadLightingStateOnAttach(int profile) { Read(LightingAction::Kind::ReadOnAttach, profile); }

void LightingPanel::OnShownLighting(bool read) {
    const LightingModel* shown = keyboard_ != nullptr ? keyboard_->ShownLighting() : nullptr;
    if (shown == nullptr) return;
    model_ = *shown;
    // A read opens the panel when the profile's stored panel state says so; otherwise the panel's own state holds.
    // A read that was asked before the user opened or closed the panel, and whose store has not been carried out
    // yet, found the state that the user's choice replaces.
    if (read) {
        stateRead_ = stateRead_ || model_.Lines().count > 0;
        if (panelStoresWaiting_ == 0) open_ = open_ || model_.PanelOpen();
    }
    model_.ShowPanelOpen(open_);
    if (read) {
        ShowUserModeControls();
        RefreshLightingPanel();
    }
}

void LightingPanel::Relabel() {
    controls_->Relabel(host_.text);
    FillEffectList();
}

// One line per effect the keyboard offers, with its text from section "MODE".
void LightingPanel::FillEffectList() {
    QComboBox& list = *controls_->effectList;
    const QSignalBlocker quiet(list);
    list.clear();
    const EffectLines& lines = model_.Lines();
    for (int line = 0; line < lines.count; ++line) {
        const std::string key = std::to_string(lines.numbers[static_cast<std::size_t>(line)]);
        list.addItem(host_.text ? QString::fromStdString(host_.text(TextSection::Mode, key)) : QString());
    }
    list.setCurrentIndex(model_.SelectedLine().value_or(-1));
}

void LightingPanel::RefreshLightingPanel() {
    LightingControls& c = *controls_;
    const DecodedLighting& state = model_.State();
    controls_->Relabel(host_.text);
    model_.RefreshSelection();
    FillEffectList();
    host_.profiles.MarkReportRate(state.reportRate);
    ShowSliders();
    ShowColours();
    ShowGridColour();
    for (std::size_t i = 0; i < c.presets.size(); ++i) ShowPicture(*c.presets[i], QStringLiteral("Color%1").arg(i + 1));
    ShowDirection(state.effectCode);
    ShowPicture(*c.panelPicture, IsOpen() ? "dengdown" : "dengup");
    ShowGroups(model_.Visibility(LightingMoment::Refresh));
    ShowPalettes();
    ShowUserModeControls();
    PlaceDirection(state.effectCode);
    ShowKeyColours();
}

// The model writes the defaults and reads the keyboard again; the panel is drawn when the read comes.
void LightingPanel::ResetLighting() {
    if (!IsOpen() || !Connected()) return;
    Ask(LightingAction::Kind::Reset);
}

void LightingPanel::SetReportRate(int profile, int rate) {
    Ask(LightingAction::Kind::ReportRate, [profile, rate](LightingAction& a) {
        a.profile = profile;
        a.value = rate;
    });
}

void LightingPanel::TogglePanel() {
    if (IsOpen())
        HideLightingPanel();
    else
        ShowLightingPanel();
}

// The panel opens on the keyboard's active profile; when switching to it is refused the panel stays closed, so
// key clicks keep opening the key editor.
void LightingPanel::ShowLightingPanel() {
    if (host_.selectActiveProfile && host_.selectActiveProfile() == 0) return;
    open_ = true;
    model_.ShowPanelOpen(true);
    StorePanelState(LightingAction::Kind::OpenPanel);
    ShowPicture(*controls_->panelPicture, "dengdown");
    ShowKeyColours();
    ShowGroups(model_.Visibility(LightingMoment::Open));
    controls_->baseColourButton->SetColour(model_.UserModes().tools.baseColour);
    ShowPalettes();
}

void LightingPanel::HideLightingPanel() {
    open_ = false;
    model_.ShowPanelOpen(false);
    StorePanelState(LightingAction::Kind::ClosePanel);
    ShowPicture(*controls_->panelPicture, "dengup");
    host_.keys.ClearKeyFrames();
    if (host_.redrawKeyMarks) host_.redrawKeyMarks();
    ShowGroups(LightingGroups{});
    for (std::size_t box = 1; box < kPaletteBoxCount; ++box) controls_->palettes[box]->SetSelection(0);
}

void LightingPanel::SelectEffect(int line) {
    const int effect = EffectOfLine(model_.Lines(), line).value_or(0);
    PlaceDirection(effect);
    ShowDirection(effect);
    Ask(LightingAction::Kind::SelectEffect, [line](LightingAction& a) { a.value = line; }, [this](const auto&) {
        ShowGroups(model_.Visibility(LightingMoment::Select));
        ShowPalettes();
        ShowKeyColours();
    });
}

void LightingPanel::ShowSliders() {
    LightingControls& c = *controls_;
    const int brightness = model_.State().brightness;
    const int brightnessPosition = model_.BrightnessPosition();
    c.brightness->SetPosition(brightnessPosition);
    // Values the slider cannot reach still show their own number, up to the last thumb picture.
    const int brightnessThumb = brightness >= 0 && brightness <= kHighestThumb ? brightness : brightnessPosition;
    c.brightness->SetThumb(pictures_.Get(QString::number(brightnessThumb)));
    const int speedPosition = model_.SpeedPosition();
    c.speed->SetPosition(speedPosition);
    c.speed->SetThumb(pictures_.Get(QString::number(speedPosition)));
}

void LightingPanel::ShowColours() {
    LightingControls& c = *controls_;
    const DecodedLighting& state = model_.State();
    c.reactiveButton->SetColour(state.reactiveColour);
    c.breathingButton->SetColour(state.breathingColour);
    c.staticButton->SetColour(state.staticColour);
    c.secondButton->SetColour(state.second);
    c.thirdButton->SetColour(state.third);
    ShowPicture(*c.secondMulticolour, state.secondMulticolour ? "sjsdown" : "sjsup");
    ShowPicture(*c.thirdMulticolour, state.thirdMulticolour ? "sjsdown" : "sjsup");
    ShowMulticolour();
}

// The reactive and breathing multicolour pictures both follow the plain multicolour flag.
void LightingPanel::ShowMulticolour() {
    const char* name = model_.State().multicolour ? "sjsdown" : "sjsup";
    ShowPicture(*controls_->reactiveMulticolour, name);
    ShowPicture(*controls_->breathingMulticolour, name);
}

void LightingPanel::ShowGridColour() {
    static constexpr const char* kNames[] = {"hong", "huang", "lv", "lan"};
    const int chosen = model_.State().gridColour;
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kNames[i]) + (i == chosen ? QStringLiteral("ok") : QString());
        ShowPicture(*controls_->grid[static_cast<std::size_t>(i)], name);
    }
}

void LightingPanel::ShowDirection(int effect) {
    const DirectionPictures& p = DirectionPicturesOf(effect);
    const bool leftChosen = model_.State().direction == kDirectionLeft;
    ShowPicture(*controls_->directionLeft, QString::fromLatin1(p.left) + (leftChosen ? p.chosen : p.idle));
    ShowPicture(*controls_->directionRight, QString::fromLatin1(p.right) + (leftChosen ? p.idle : p.chosen));
}

// The direction controls move to the skin's position for the effect's variant, keeping their size.
void LightingPanel::PlaceDirection(int effect) {
    if (layoutFile_.empty()) return;
    const std::string suffix = DirectionPlacementSuffix(effect);
    LightingControls& c = *controls_;
    MoveControlTo(*c.directionLabel, layoutFile_, kSkinButtonSection, "CONTROL_BLFXStatic" + suffix);
    MoveControlTo(*c.directionLeft, layoutFile_, kSkinButtonSection, "CONTROL_BLFXLStaPic" + suffix);
    MoveControlTo(*c.directionRight, layoutFile_, kSkinButtonSection, "CONTROL_BLFXRStaPic" + suffix);
}

void LightingPanel::ShowPalettes() {
    const DecodedLighting& state = model_.State();
    for (std::size_t box = 0; box < kPaletteBoxCount; ++box) controls_->palettes[box]->SetSelection(state.palette[box]);
}

// Exactly the groups the model names are shown; every other group is hidden. The preset colours and the number
// boxes that show a preset's red, green and blue belong to the open panel whatever the effect.
void LightingPanel::ShowGroups(const LightingGroups& groups) {
    for (std::size_t g = 0; g < kLightingGroupCount; ++g) {
        const auto group = static_cast<LightingGroup>(g);
        const bool shown = groups.Has(group);
        for (QWidget* control : controls_->Group(group)) control->setVisible(shown);
    }
    for (QWidget* preset : controls_->presets) preset->setVisible(IsOpen());
    for (QWidget* box : controls_->numberBoxes) box->setVisible(IsOpen());
}

void LightingPanel::ShowPicture(CPictureStatic& control, const char* name) {
    ShowPicture(control, QString::fromLatin1(name));
}

void LightingPanel::ShowPicture(CPictureStatic& control, const QString& name) {
    control.SetPicture(name, pictures_.Get(name));
}

}  // namespace tessel
