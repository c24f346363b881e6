#include "service/keyboard_state.h"

#include <array>

namespace tessel {

namespace {
// The rates of the report-rate buttons, by the index the lighting record stores (the first button is 1000 Hz).
constexpr std::array<uint32_t, 4> kReportRatesHz = {1000, 500, 250, 125};
}  // namespace

std::vector<std::string> ChangedProperties(const KeyboardState& before, const KeyboardState& after) {
    std::vector<std::string> names;
    const auto note = [&names](bool differs, const char* name) {
        if (differs) names.emplace_back(name);
    };
    note(before.present != after.present, "Present");
    note(before.activeProfile != after.activeProfile, "ActiveProfile");
    note(before.reportRate != after.reportRate, "ReportRate");
    note(before.effect != after.effect, "Effect");
    note(before.brightness != after.brightness, "Brightness");
    note(before.speed != after.speed, "Speed");
    note(before.colour != after.colour, "Colour");
    note(before.busy != after.busy, "Busy");
    note(before.configurationSource != after.configurationSource, "ConfigurationSource");
    note(before.gKeyBank != after.gKeyBank, "GKeyBank");
    return names;
}

uint32_t ReportRateHz(int index) {
    if (index < 0 || index >= static_cast<int>(kReportRatesHz.size())) return 0;
    return kReportRatesHz[static_cast<std::size_t>(index)];
}

}  // namespace tessel
