// The lighting panel's handlers of user actions: effect parameters (sliders, direction, colours, multicolour,
// grid colours, palettes, presets, number boxes) and per-key painting with the user-mode controls. Each hands
// the action to the lighting model and then shows what the model holds.
#include <QKeyEvent>

#include "config/key_button_map.h"
#include "lighting/lighting_palettes.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/lighting_panel.h"

namespace tessel {

// The closed effect list changes its line only on a deliberate choice in its popup: the wheel, the arrow, Page,
// Home and End keys and type-ahead would each send the effect they pass to the keyboard. Space, F4 and Alt+Down
// still open the popup, and Tab still moves the focus on.
bool LightingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != controls_->effectList) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Wheel) return true;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Down: return !(key->modifiers() & Qt::AltModifier);
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        case Qt::Key_Space:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return false;
        default: return !key->text().isEmpty();  // type-ahead
    }
}

void LightingPanel::ConnectControls() {
    LightingControls& c = *controls_;
    connect(c.panelPicture, &CPictureStatic::Clicked, this, [this] { TogglePanel(); });
    connect(c.effectList, &QComboBox::activated, this, [this](int line) { SelectEffect(line); });
    c.effectList->installEventFilter(this);
    for (CBitmapSlider* slider : {c.brightness, c.speed})
        connect(slider, &CBitmapSlider::PositionReported, this, &LightingPanel::OnSliderMessage);
    connect(c.directionLeft, &CPictureStatic::Clicked, this, [this] { OnDirection(DirectionSide::Left); });
    connect(c.directionRight, &CPictureStatic::Clicked, this, [this] { OnDirection(DirectionSide::Right); });
    connect(c.reactiveButton, &CColourButton::ColourChosen, this, [this](int, ColourRef colour) {
        Ask(LightingAction::Kind::ReactiveColour, [colour](LightingAction& a) { a.colour = colour; },
            [this](const auto&) {
                controls_->breathingButton->SetColour(model_.State().breathingColour);
                ShowMulticolour();
            });
    });
    connect(c.breathingButton, &CColourButton::ColourChosen, this, [this](int, ColourRef colour) {
        Ask(LightingAction::Kind::BreathingColour, [colour](LightingAction& a) { a.colour = colour; },
            [this](const auto&) {
                controls_->reactiveButton->SetColour(model_.State().reactiveColour);
                ShowMulticolour();
            });
    });
    connect(c.breathingMulticolour, &CPictureStatic::Clicked, this, [this] {
        Ask(LightingAction::Kind::ToggleBreathingMulticolour, {}, [this](const auto&) { ShowMulticolour(); });
    });
    connect(c.reactiveMulticolour, &CPictureStatic::Clicked, this, [this] {
        Ask(LightingAction::Kind::ToggleReactiveMulticolour, {}, [this](const auto&) { ShowMulticolour(); });
    });
    for (std::size_t i = 0; i < c.grid.size(); ++i)
        connect(c.grid[i], &CPictureStatic::Clicked, this, [this, i] { OnGridPicture(static_cast<int>(i)); });
    for (std::size_t box = 0; box < c.palettes.size(); ++box) {
        connect(c.palettes[box], &CColorComboBox::LinePicked, this, [this, box](int, int line) {
            Ask(LightingAction::Kind::PaletteLine, [box, line](LightingAction& a) {
                a.box = box;
                a.value = line;
            });
        });
    }
    for (std::size_t i = 0; i < c.presets.size(); ++i)
        connect(c.presets[i], &CPictureStatic::Clicked, this, [this, i] { OnPreset(static_cast<int>(i) + 1); });
    for (QLineEdit* box : c.numberBoxes)
        connect(box, &QLineEdit::textChanged, this, [this, box] { OnNumberBoxEdited(*box); });
}

void LightingPanel::OnSliderMessage(int controlId, int position) {
    LightingControls& c = *controls_;
    if (controlId == lighting_id::kBrightnessSlider) {
        c.brightness->SetThumb(pictures_.Get(QString::number(position)));
        // While the slider is dragged, the latest position waiting replaces the one before it.
        Ask(LightingAction::Kind::Brightness, [position](LightingAction& a) { a.value = position; }, {},
            "panel brightness");
    } else if (controlId == lighting_id::kSpeedSlider) {
        c.speed->SetThumb(pictures_.Get(QString::number(position)));
        Ask(LightingAction::Kind::SpeedPosition, [position](LightingAction& a) { a.value = position; }, {},
            "panel speed");
    }
}

// The pictures follow the effect chosen in the list and the new direction.
void LightingPanel::OnDirection(DirectionSide side) {
    Ask(LightingAction::Kind::Direction, [side](LightingAction& a) { a.side = side; },
        [this](const auto&) { ShowDirection(model_.SelectedEffect().value_or(0)); });
}

void LightingPanel::OnGridPicture(int index) {
    Ask(LightingAction::Kind::GridColour, [index](LightingAction& a) { a.value = index; },
        [this](const auto&) { ShowGridColour(); });
}

// A preset goes to the keyboard and into the number boxes; the colour buttons keep what they show.
void LightingPanel::OnPreset(int preset) {
    const std::optional<PresetColour> colour = PresetOf(preset);
    if (!Connected() || !colour) return;
    Ask(LightingAction::Kind::Preset, [preset](LightingAction& a) { a.value = preset; });
    const uint8_t values[] = {colour->red, colour->green, colour->blue};
    for (std::size_t i = 0; i < controls_->numberBoxes.size(); ++i)
        controls_->numberBoxes[i]->setText(QString::number(values[i]));
}

void LightingPanel::OnNumberBoxEdited(QLineEdit& box) {
    if (const std::optional<std::string> text = NumberBoxReplacement(box.text().toStdString()))
        box.setText(QString::fromStdString(*text));
}

// ---- Per-key painting and the user modes ----

void LightingPanel::ConnectUserModeControls() {
    LightingControls& c = *controls_;
    connect(c.userModeList, &QComboBox::activated, this, [this](int line) { OnUserModePicked(line); });
    connect(c.userModeList->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnUserModeRenamed(); });
    connect(c.userColourButton, &CColourButton::ColourChosen, this, [this](int, ColourRef colour) {
        Ask(LightingAction::Kind::UserColour, [colour](LightingAction& a) { a.colour = colour; });
    });
    connect(c.baseColourButton, &CColourButton::ColourChosen, this,
            [this](int, ColourRef colour) { OnBaseColour(colour); });
    connect(c.toolUserColour, &CPictureStatic::Clicked, this, [this] {
        Ask(LightingAction::Kind::PaintTool, [](LightingAction& a) { a.value = kToolUserColour; },
            [this](const auto&) { ShowTools(); });
    });
    connect(c.toolBaseColour, &CPictureStatic::Clicked, this, [this] {
        Ask(LightingAction::Kind::PaintTool, [](LightingAction& a) { a.value = kToolBaseColour; },
            [this](const auto&) { ShowTools(); });
    });
}

void LightingPanel::PaintKey(int controlId) {
    Ask(LightingAction::Kind::PaintKey, [controlId](LightingAction& a) { a.value = controlId; },
        [this, controlId](const LightingActionOutcome& outcome) {
            if (!outcome.painted) return;
            FrameKey(controlId, *outcome.painted);
            emit KeyColoursPainted(model_.UiProfile());
        });
}

void LightingPanel::FrameKey(int controlId, Colour colour) {
    if (CPngButton* button = host_.keys.Button(controlId)) {
        button->SetFrameMode(colour, 0, true);
        button->update();
    }
}

void LightingPanel::ShowChangedKeyColours() {
    if (!Connected()) return;
    // The user mode's light-mode file holds the new colours; the panel's lighting model reads them without
    // sending (the keyboard has them already).
    model_.ReloadUserModeColours(keyboard_->Services().userFiles);
    ShowKeyColours();
}

void LightingPanel::ShowKeyColours() {
    if (!IsOpen()) return;  // a closed panel leaves the keys to the marks of their assignments
    host_.keys.ClearKeyFrames();
    if (model_.SelectedEffect() != kPerKeyEffect) return;
    const KeyColourRow& row = model_.KeyColours(model_.UiProfile());
    auto show = [&](int controlId) {
        const std::optional<uint8_t> led = LedIndexOfControl(controlId);
        if (!led || *led >= kLedCount) return;
        const std::size_t at = static_cast<std::size_t>(*led) * 3;  // red, green, blue
        FrameKey(controlId, static_cast<Colour>(row[at] | (row[at + 1] << 8) | (row[at + 2] << 16)));
    };
    for (const KeyButton& key : KeyButtonMap) show(key.controlId);
    for (const GKeyButton& key : GKeyButtons) show(key.controlId);
    show(kFnControlId);
}

void LightingPanel::OnBaseColour(Colour colour) {
    Ask(LightingAction::Kind::RecolourBaseKeys, [colour](LightingAction& a) { a.colour = colour; },
        [this, colour](const LightingActionOutcome& outcome) {
            for (const int controlId : outcome.recoloured) FrameKey(controlId, colour);
            if (!outcome.recoloured.empty()) emit KeyColoursPainted(model_.UiProfile());
        });
}

void LightingPanel::OnUserModePicked(int line) {
    Ask(LightingAction::Kind::SelectUserMode, [line](LightingAction& a) { a.value = line; },
        [this](const auto&) {
            ShowUserModeControls();
            ShowKeyColours();
            emit KeyColoursPainted(model_.UiProfile());
        });
}

// The text edited in the user-mode list renames the selected mode.
void LightingPanel::OnUserModeRenamed() {
    QComboBox& list = *controls_->userModeList;
    const int mode = model_.UserModes().mode;
    const QString text = list.lineEdit()->text();
    if (mode < 0 || mode >= list.count() || text == list.itemText(mode)) return;
    Ask(LightingAction::Kind::RenameUserMode, [&text](LightingAction& a) { a.name = text.toStdString(); },
        [this, mode, text](const LightingActionOutcome& outcome) {
            QComboBox& names = *controls_->userModeList;
            if (outcome.renamed && mode < names.count()) names.setItemText(mode, text);
        });
}

// The list shows the mode names with the present mode selected; the colour buttons its colours; the tool
// pictures its tool.
void LightingPanel::ShowUserModeControls() {
    LightingControls& c = *controls_;
    const UserModeState& modes = model_.UserModes();
    QComboBox& list = *c.userModeList;
    {
        const QSignalBlocker quiet(list);
        list.clear();
        for (const std::string& name : modes.names) list.addItem(QString::fromStdString(name));
        list.setCurrentIndex(modes.mode >= 0 && modes.mode < list.count() ? modes.mode : -1);
    }
    c.baseColourButton->SetColour(modes.tools.baseColour);
    c.userColourButton->SetColour(modes.tools.userColour);
    ShowTools();
}

void LightingPanel::ShowTools() {
    const int tool = model_.UserModes().tools.tool;
    ShowPicture(*controls_->toolUserColour, tool == kToolUserColour ? "user1down" : "user1up");
    ShowPicture(*controls_->toolBaseColour, tool == kToolBaseColour ? "user2down" : "user2up");
}

}  // namespace tessel
