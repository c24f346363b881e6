// Which control groups of the lighting panel are shown for which effect, at the three moments that decide it:
// choosing an effect (Select), opening the panel (Open) and bringing the panel in line with the keyboard
// (Refresh). One table in lighting_visibility.cpp holds every rule; the panel shows exactly the groups it gives
// and hides the others.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

namespace tessel {

enum class LightingMoment { Select, Open, Refresh };

enum class LightingGroup : std::size_t {
    EffectList,       // the effect list box
    Brightness,       // brightness label and slider
    Speed,            // speed label and slider
    Direction,        // direction label and the two direction pictures
    GridPictures,     // the four grid-colour pictures
    ColourLabel,      // the colour label of the reactive group
    ReactiveColour,   // reactive colour button, multicolour picture and label
    BreathingColour,  // breathing colour label, button, multicolour picture and label
    SinglePalette,    // the seven-colour palette list box of effect 3
    LightPalettes,    // the six light palette list boxes and their labels
    StaticColour,     // never shown
    UserModes,        // never shown
    Trigger,          // never shown
    SecondColour,     // never shown
    ThirdColour,      // never shown
    SwitchButton,     // never shown while the panel is open
    Count,
};

inline constexpr std::size_t kLightingGroupCount = static_cast<std::size_t>(LightingGroup::Count);

class LightingGroups {
public:
    bool Has(LightingGroup g) const { return bits_.test(static_cast<std::size_t>(g)); }
    void Add(LightingGroup g) { bits_.set(static_cast<std::size_t>(g)); }
    bool None() const { return bits_.none(); }
    bool operator==(const LightingGroups&) const = default;

private:
    std::bitset<kLightingGroupCount> bits_;
};

// The groups shown while the panel is open, for an effect number at a moment. At Refresh the number is the
// effect code read from the keyboard. A number outside the effect table shows only the effect list box, so the
// user can always choose another effect.
LightingGroups VisibleGroups(LightingMoment moment, int effectNumber);

// The group's name, for messages and test output.
std::string_view GroupName(LightingGroup g);

}  // namespace tessel
