/*
 * Compares two keyboard snapshots field by field and collects the bus property name of each field
 * that differs, so equal snapshots give an empty list.
 */
#include "service/keyboard_state.h"

namespace tessel {

std::vector<std::string> ChangedProperties(const KeyboardState& before, const KeyboardState& after) {
    std::vector<std::string> names;
    // A field without a note call below changes unreported. Going from brightness 2 and speed 1 to
    // 3 and 4 gives Brightness, then Speed.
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
    note(before.openRgbServer != after.openRgbServer, "OpenRgbServer");
    note(before.openRgbPort != after.openRgbPort, "OpenRgbPort");
    return names;
}

}  // namespace tessel
