#include "lighting/lighting_visibility.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "lighting/effect_table.h"

namespace tessel {

namespace {

// A set of effect numbers 0..31, one bit each.
using EffectSet = uint32_t;

constexpr EffectSet Effects(std::initializer_list<int> numbers) {
    EffectSet set = 0;
    for (const int n : numbers) set |= EffectSet{1} << n;
    return set;
}

constexpr EffectSet kEveryEffect = Effects({1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
constexpr EffectSet kNoEffect = 0;

struct VisibilityRule {
    LightingGroup group;
    EffectSet select;   // shown after choosing an effect
    EffectSet open;     // shown when the panel opens
    EffectSet refresh;  // shown when the panel is brought in line with the keyboard
};

constexpr EffectSet kWithSpeed = kEveryEffect & ~Effects({3, 5, 16, 17, 18});

// Every visibility rule of the panel while it is open. (Closed, the panel shows none of these.)
constexpr std::array<VisibilityRule, kLightingGroupCount> kRules{{
    {LightingGroup::EffectList, kEveryEffect, kEveryEffect, kEveryEffect},
    {LightingGroup::Brightness, kEveryEffect, kEveryEffect, kEveryEffect},
    {LightingGroup::Speed, kWithSpeed, kWithSpeed, kWithSpeed},
    {LightingGroup::Direction, Effects({18}), Effects({18}), Effects({18})},
    {LightingGroup::GridPictures, Effects({17}), Effects({17}), Effects({17})},
    {LightingGroup::ColourLabel, Effects({3, 16}), Effects({16}), Effects({3, 16})},
    {LightingGroup::ReactiveColour, Effects({16}), Effects({16}), Effects({16})},
    {LightingGroup::BreathingColour, Effects({10}), Effects({10}), Effects({10, 15})},
    {LightingGroup::SinglePalette, Effects({3}), Effects({3}), Effects({3})},
    {LightingGroup::LightPalettes, Effects({5}), Effects({5}), Effects({5})},
    {LightingGroup::StaticColour, kNoEffect, kNoEffect, kNoEffect},
    // The per-key effect offers its four colour modes, the paint colours and the tools: without them a key could
    // be painted only in the colours the mode file already holds.
    {LightingGroup::UserModes, Effects({5}), Effects({5}), Effects({5})},
    {LightingGroup::Trigger, kNoEffect, kNoEffect, kNoEffect},
    {LightingGroup::SecondColour, kNoEffect, kNoEffect, kNoEffect},
    {LightingGroup::ThirdColour, kNoEffect, kNoEffect, kNoEffect},
    {LightingGroup::SwitchButton, kNoEffect, kNoEffect, kNoEffect},
}};

constexpr std::array<std::string_view, kLightingGroupCount> kGroupNames{
    "effect list",     "brightness",       "speed",          "direction",      "grid pictures", "colour label",
    "reactive colour", "breathing colour", "single palette", "light palettes", "static colour", "user modes",
    "trigger",         "second colour",    "third colour",   "switch button",
};

constexpr int kLargestEffectNumber = 31;

EffectSet SetAt(const VisibilityRule& rule, LightingMoment moment) {
    switch (moment) {
        case LightingMoment::Select: return rule.select;
        case LightingMoment::Open: return rule.open;
        case LightingMoment::Refresh: return rule.refresh;
    }
    return kNoEffect;
}

}  // namespace

LightingGroups VisibleGroups(LightingMoment moment, int effectNumber) {
    LightingGroups groups;
    if (effectNumber < 0 || effectNumber > kLargestEffectNumber || FindEffect(effectNumber) == nullptr) {
        groups.Add(LightingGroup::EffectList);
        return groups;
    }
    const EffectSet bit = EffectSet{1} << effectNumber;
    for (const VisibilityRule& rule : kRules) {
        if ((SetAt(rule, moment) & bit) != 0) groups.Add(rule.group);
    }
    return groups;
}

std::string_view GroupName(LightingGroup g) {
    const auto i = static_cast<std::size_t>(g);
    return i < kGroupNames.size() ? kGroupNames[i] : "unknown";
}

}  // namespace tessel
