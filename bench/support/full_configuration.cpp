/*
 * Builds its data from indexes alone, without randomness, and sizes the macros by measuring the
 * whole set again after each change.
 */
#include "bench/support/full_configuration.h"

#include <string>

#include "config/macro_area.h"

namespace tessel::bench {

namespace {

constexpr int kStepsPerMacro = 100;
constexpr int kKindsInTurn = 5;  // key, macro, media, device function, disabled

MacroRecord NumberedMacro(int id, int steps) {
    MacroRecord macro;
    macro.macroId = static_cast<uint16_t>(id);
    // Only the id's last digit goes in, so names are equally long but repeat: ids 1 and 11 both
    // give "Macro 1".
    SetMacroName(macro, u"Macro " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)));
    macro.stepCount = static_cast<uint16_t>(steps);
    for (int s = 0; s < steps; ++s) macro.steps[s] = {20, 0x1E, static_cast<uint16_t>(s & 1)};
    return macro;
}

}  // namespace

void AssignEveryKeyRecord(std::span<KeyRecord> records, int macroCount, int shift) {
    for (std::size_t n = 0; n < records.size(); ++n) {
        const int i = static_cast<int>(n);
        KeyRecord& r = records[n];
        // Shifts that differ by a multiple of five give the same kinds.
        switch ((i + shift) % kKindsInTurn) {
            case 0: r.kind = KindKey, r.value = 0x30; break;
            // macroCount must not be zero, as it divides here; with 4 macros and shift 0, record 6
            // gets macro 1 + 6 % 4 = 3.
            case 1: r.kind = KindMacro, r.value = static_cast<uint32_t>(1 + i % macroCount); break;
            case 2: r.kind = KindMedia, r.value = static_cast<uint32_t>(i % 8); break;
            case 3: r.kind = KindFunction, r.value = static_cast<uint32_t>(i % 11); break;
            default: r.kind = KindDisabled, r.value = 0; break;
        }
    }
}

void FillMacroArea(ConfigurationSet& set, uint32_t capacity) {
    const auto fits = [&] { return MacroAreaSizes(set.macros).withNames <= capacity; };
    for (int id = 1; id <= kMaxMacros; ++id) {
        set.macros.push_back(NumberedMacro(id, kStepsPerMacro));
        if (fits()) continue;
        for (int steps = kStepsPerMacro - 1; steps >= 0 && !fits(); --steps) set.macros.back() = NumberedMacro(id, steps);
        // Not even a macro without steps fits, so it is taken out again.
        if (!fits()) set.macros.pop_back();
        return;
    }
}

}  // namespace tessel::bench
