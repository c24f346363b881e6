#include "cli/light_report.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/json_layout.h"

namespace tessel::cli {

namespace {

constexpr const char* kMissingText = "#Error";
constexpr std::size_t kColourDigits = 6;

// A label looked up in the language file; the English text when the file lacks it.
std::string OrEnglish(const std::string& text, std::string_view english) {
    return text.empty() || text == kMissingText ? std::string(english) : text;
}

std::string EffectName(const TextSource& texts, int number) {
    const std::string name = texts.Lookup(TextSection::Mode, std::to_string(number));
    return name.empty() || name == kMissingText ? std::string() : name;
}

// The effect the panel would show: the selected line's, else the code read.
int ShownEffect(const LightingModel& model) { return model.SelectedEffect().value_or(model.State().effectCode); }

std::string ColourHex(Colour c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buffer;
}

std::string DirectionText(int direction, const TextSource& texts) {
    if (direction == kDirectionLeft) return OrEnglish(texts.Lookup(TextSection::Light, "FXLeft"), "left");
    if (direction == kDirectionRight) return OrEnglish(texts.Lookup(TextSection::Light, "FXRight"), "right");
    return std::to_string(direction);
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::string LightingText(const LightingModel& model, const LightingShown& shown, const TextSource& texts) {
    const DecodedLighting& s = model.State();
    const int effect = ShownEffect(model);
    const std::string name = EffectName(texts, effect);
    const std::string multicolour = " (" + OrEnglish(texts.Lookup(TextSection::Light, "DC"), "Multicolor") + ")";
    std::ostringstream out;
    out << OrEnglish(texts.Lookup(TextSection::Light, "Deng"), "Lighting") << ", profile " << shown.profile << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Effect"), "Effect") << ": " << effect
        << (name.empty() ? "" : " " + name) << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Light"), "Brightness") << ": " << s.brightness << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Speed"), "Speed") << ": " << s.speed << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "FX"), "Direction") << ": "
        << DirectionText(s.direction, texts) << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color"), "Color") << ": " << ColourHex(s.breathingColour)
        << (s.multicolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color2"), "Second color") << ": " << ColourHex(s.second)
        << (s.secondMulticolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "Color3"), "Third color") << ": " << ColourHex(s.third)
        << (s.thirdMulticolour ? multicolour : "") << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "UserMode"), "Key color mode") << ": " << s.userMode
        << " " << shown.modeName << '\n';
    out << "  " << OrEnglish(texts.Lookup(TextSection::Light, "ReportRate"), "Report rate") << ": " << s.reportRate
        << '\n';
    return out.str();
}

std::string LightingJson(const LightingModel& model, const LightingShown& shown, const TextSource& texts) {
    const DecodedLighting& s = model.State();
    const int effect = ShownEffect(model);
    const auto colour = [](Colour c, bool multicolour) {
        return nlohmann::ordered_json{{"rgb", ColourHex(c)}, {"multicolour", multicolour}};
    };
    nlohmann::ordered_json json{
        {"profile", shown.profile},
        {"effect", {{"number", effect}, {"code", s.effectCode}, {"name", EffectName(texts, effect)}}},
        {"brightness", s.brightness},
        {"speed", s.speed},
        {"direction", s.direction == kDirectionLeft    ? "left"
                      : s.direction == kDirectionRight ? "right"
                                                       : std::to_string(s.direction)},
        {"colour", colour(s.breathingColour, s.multicolour)},
        {"secondColour", colour(s.second, s.secondMulticolour)},
        {"thirdColour", colour(s.third, s.thirdMulticolour)},
        {"keyColourMode", {{"number", s.userMode}, {"name", shown.modeName}}},
        {"reportRate", s.reportRate},
    };
    return LayoutJson(json);
}

std::optional<int> EffectNamed(std::string_view text, const EffectLines& lines, const TextSource& texts) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size()) return number;
    const std::string wanted = Lowered(text);
    for (int line = 0; line < lines.count; ++line) {
        const int effect = lines.numbers[static_cast<std::size_t>(line)];
        const std::string name = EffectName(texts, effect);
        if (!name.empty() && Lowered(name) == wanted) return effect;
    }
    return std::nullopt;
}

std::optional<Colour> ParseColourText(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != kColourDigits) return std::nullopt;
    uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return ColourFromBytes(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

}  // namespace tessel::cli
