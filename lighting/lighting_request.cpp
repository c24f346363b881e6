/*
 * Reads an effect or a colour from text, and carries out a set of optional lighting changes
 * through the model. The two parsers return nothing for text they cannot read.
 * ApplyLightingRequest makes one model call for each field that is set, and Failure turns the
 * call's result into an outcome that ends the run, or into nothing so the next field follows.
 * Changes made before the failing one are not undone.
 */
#include "lighting/lighting_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tessel {

namespace {


// The outcome of one change: nothing when it reached the keyboard (or needed nothing).
std::optional<LightingRequestOutcome> Failure(const LightingWrite& write, const char* what) {
    if (write.Ok()) return std::nullopt;
    return LightingRequestOutcome{what, write.result};
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::optional<int> EffectNamed(std::string_view text, const EffectLines& lines,
                               const std::function<std::string(int effect)>& nameOf) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Text counts as a number only if it is one to its last character: "12" gives 12, while "12a"
    // goes on to the name search. Whether lines holds the number is not checked here.
    if (error == std::errc() && end == text.data() + text.size()) return number;
    if (!nameOf) return std::nullopt;
    const std::string wanted = Lowered(text);
    for (int line = 0; line < lines.count; ++line) {
        const int effect = lines.numbers[static_cast<std::size_t>(line)];
        const std::string name = nameOf(effect);
        // An effect with an empty name is passed over, so empty text cannot select it.
        if (!name.empty() && Lowered(name) == wanted) return effect;
    }
    return std::nullopt;
}

std::optional<Colour> ColourOfText(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != kColourDigits) return std::nullopt;
    uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    // Six characters can still hold a non-digit: "12G456" stops at the G, so end falls short and
    // the text is refused.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // "FF8000" is read as 0xFF8000 and split into the bytes FF, 80 and 00.
    return ColourFromBytes(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

LightingRequestOutcome ApplyLightingRequest(LightingModel& model, DeviceLink& link, const UserColourFiles& files,
                                            const LightingRequest& request) {
    if (request.effect)
        if (auto f = Failure(model.SelectEffectNumber(link, *request.effect), "effect")) return *f;
    if (request.brightness)
        if (auto f = Failure(model.SetBrightness(link, *request.brightness), "brightness")) return *f;
    if (request.speed)
        if (auto f = Failure(model.SetSpeed(link, *request.speed), "speed")) return *f;
    if (request.direction)
        if (auto f = Failure(model.SetDirection(link, *request.direction), "direction")) return *f;
    if (request.colour)
        if (auto f = Failure(model.ChooseBreathingColour(link, *request.colour), "colour")) return *f;
    if (request.preset)
        if (auto f = Failure(model.ApplyPreset(link, *request.preset), "colour preset")) return *f;
    if (request.mode) {
        // The folder must exist before the mode is selected, so failing to make it ends the
        // request without calling SelectUserMode.
        if (!EnsureUserDataFolder(files)) return {"per-user folder", kResultBadValue};
        if (auto f = Failure(model.SelectUserMode(link, files, *request.mode), "key colours")) return *f;
    }
    return {};
}

}  // namespace tessel
