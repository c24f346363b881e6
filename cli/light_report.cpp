/*
 * Turns status values that were read beforehand into the text or JSON that the commands print;
 * nothing here talks to the keyboard. The light listing takes its labels from the language file
 * and falls back to English label by label. The info listing keeps English labels and looks up
 * just the effect names. The JSON functions hand the same status to a converter and lay out its
 * result.
 */
#include "cli/light_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lighting/lighting_words.h"
#include "profiles/json_layout.h"

namespace tessel::cli {

namespace {

// A lookup that gives this text counts as a missing label, the same as an empty one.
constexpr const char* kMissingText = "#Error";

// A label looked up in the language file; the English text when the file lacks it.
std::string OrEnglish(const std::string& text, std::string_view english) {
    return text.empty() || text == kMissingText ? std::string(english) : text;
}

// Left and right are shown in the user's language; other values go to DirectionWord, which takes
// no language texts.
std::string DirectionText(int direction, const TextSource& texts) {
    if (direction == kDirectionLeft) return OrEnglish(texts.Lookup(TextSection::Light, "FXLeft"), "left");
    if (direction == kDirectionRight) return OrEnglish(texts.Lookup(TextSection::Light, "FXRight"), "right");
    return DirectionWord(direction);
}

// "1000 Hz"; the record's index when it names no rate.
std::string ReportRateText(int index) {
    // 0 Hz stands for an index without a rate: if index 9 has none, the result is "index 9" and
    // not "0 Hz".
    const uint32_t hz = ReportRateHz(index);
    return hz == 0 ? "index " + std::to_string(index) : std::to_string(hz) + " Hz";
}

// The effect's name, or "effect N" when the language file has none.
std::string EffectName(const TextSource& texts, int effect) {
    const std::string name = EffectNameText(texts, effect);
    return name.empty() ? "effect " + std::to_string(effect) : name;
}

}  // namespace

// Writes one line for each setting, in a fixed order. The raw EffectNameText is used here instead
// of EffectName: the number is printed anyway, so an effect 5 without a name reads "Effect: 5",
// where EffectName would give "Effect: 5 effect 5".
std::string LightingText(const LightingStatus& s, const TextSource& texts) {
    const int effect = s.effect;
    const std::string name = EffectNameText(texts, effect);
    // Built once with its leading space, then put after each of the three colours whose own flag
    // is set; the colour's hex value is printed in either case.
    const std::string multicolour = " (" + OrEnglish(texts.Lookup(TextSection::Light, "DC"), "Multicolor") + ")";
    std::ostringstream out;
    out << OrEnglish(texts.Lookup(TextSection::Light, "Deng"), "Lighting") << ", profile " << ShownProfile(s.profile)
        << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Effect"), "Effect") << ": " << effect
        << (name.empty() ? "" : " " + name) << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Light"), "Brightness") << ": " << s.brightness << '\n';
    // SpeedOnSlider converts the stored speed, so the stored number itself is not what the user
    // sees; brightness is printed unconverted.
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Speed"), "Speed") << ": " << SpeedOnSlider(s.speed)
        << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "FX"), "Direction") << ": "
        << DirectionText(s.direction, texts) << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color"), "Color") << ": " << ColourHexText(s.colour)
        << (s.multicolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color2"), "Second color") << ": " << ColourHexText(s.second)
        << (s.secondMulticolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color3"), "Third color") << ": " << ColourHexText(s.third)
        << (s.thirdMulticolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "UserMode"), "Key color mode") << ": "
        << UserModeTitle(s.keyColourMode, s.keyColourModeName) << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "ReportRate"), "Report rate") << ": "
        << ReportRateText(s.reportRate) << '\n';
    return out.str();
}

// Lists the keyboard's effects first, then one line for each profile. An effect without a name
// still gets a readable entry, for example "5: effect 5".
std::string InfoText(const KeyboardStatus& status, const TextSource& texts) {
    std::ostringstream out;
    out << "Keyboards present: " << status.deviceCount << '\n'
        << "Active profile: " << ShownProfile(status.activeProfile) << '\n'
        << "Macro capacity: " << status.macroCapacity << " bytes\n"
        << "Lighting effects:\n";
    for (int effect : status.effects) out << "  " << effect << ": " << EffectName(texts, effect) << '\n';
    // p counts from 0, as the profiles array is indexed; ShownProfile gives the number the user
    // knows. The loop needs an entry in status.profiles for each of the kProfileCount profiles.
    for (int p = 0; p < kProfileCount; ++p) {
        const ProfileSummary& s = status.profiles[p];
        out << "Profile " << ShownProfile(p) << ": effect " << s.effect << " (" << EffectName(texts, s.effect) << ")"
            << ", brightness " << s.brightness << ", speed " << SpeedOnSlider(s.speed) << ", direction "
            << DirectionWord(s.direction)
            << ", colours " << ColourHexText(s.primary) << (s.multicolour ? " (multicolour)" : "") << " "
            << ColourHexText(s.second) << (s.secondMulticolour ? " (multicolour)" : "") << " "
            << ColourHexText(s.third) << (s.thirdMulticolour ? " (multicolour)" : "") << ", key colour mode "
            << ShownUserMode(s.keyColourMode) << ", report rate " << ReportRateText(s.reportRate) << '\n';
    }
    return out.str();
}

std::string InfoJson(const KeyboardStatus& status, const TextSource& texts) {
    return LayoutJson(KeyboardStatusToJson(status, texts));
}

// RunLight writes this result just as it is and adds no line end of its own.
std::string LightingJson(const LightingStatus& status, const TextSource& texts) {
    return LayoutJson(LightingStatusToJson(status, texts));
}

}  // namespace tessel::cli
