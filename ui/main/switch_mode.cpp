/*
 * Ties a key button to its flag word through the button's position in KeyButtonMap: Toggle walks
 * the positions to redraw the buttons, while OnKeyClick goes from a control id back to its
 * position and redraws that one button.
 */
#include "ui/main/switch_mode.h"

#include "config/key_button_map.h"
#include "config/switch_flags.h"

namespace tessel {

// Only references to the map and pictures are kept, so they must outlive this object.
SwitchMode::SwitchMode(KeyboardMap& keys, const QImage& colour0, const QImage& colour1,
                       std::function<void(bool)> pendingChanges)
    : keys_(keys), colour0_(colour0), colour1_(colour1), pendingChanges_(std::move(pendingChanges)) {}

void SwitchMode::ShowWord(CPngButton& button, uint32_t word) {
    // Selector false draws the first picture, true the second.
    button.SetTwoFaceMode(&colour0_, &colour1_, true, word != 0, true);
}

void SwitchMode::Toggle(ConfigSets* sets, int activeProfile) {
    on_ = !on_;
    for (std::size_t position = 0; position < kKeyButtonCount; ++position) {
        CPngButton* button = keys_.Button(KeyButtonMap[position].controlId);
        if (button == nullptr) continue;
        if (!on_) {
            button->SetTwoFaceMode(nullptr, nullptr, false, false, true);
            continue;
        }
        // Without sets, or where no word is found, the key is drawn as for 0.
        const std::optional<uint32_t> word = sets ? SwitchFlagOf(*sets, activeProfile, position) : std::nullopt;
        ShowWord(*button, word.value_or(0));
    }
}

void SwitchMode::TurnOff() {
    // Toggle inverts, so calling it while off would turn the mode on; switching off reads neither
    // argument.
    if (on_) Toggle(nullptr, -1);
}

bool SwitchMode::OnKeyClick(int controlId, ConfigSets* sets, int activeProfile) {
    if (!on_) return false;
    const std::optional<int> position = KeyButtonPositionOf(controlId);
    if (!position || sets == nullptr) return true;
    const std::optional<uint32_t> word = ToggleSwitchFlag(*sets, activeProfile, static_cast<std::size_t>(*position));
    if (!word) return true;
    ShowWord(*keys_.Button(controlId), *word);
    if (pendingChanges_) pendingChanges_(true);
    return true;
}

}  // namespace tessel
