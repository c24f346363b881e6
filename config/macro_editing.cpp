/*
 * Holds typed and recorded input to the limits of a macro record and edits step lists in place. A
 * new macro passes from the capacity check through the name search and the id search to
 * MakeNewMacro, with the name counter kept by the caller between calls. Recorded steps carry the
 * pause before them while a list row holds the pause after it, so inserting one also changes the
 * row above. The functions keep no state and take no lock.
 */
#include "config/macro_editing.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <limits>

#include "config/text_format.h"

namespace tessel {

namespace {

// Surrogate halves of UTF-16.
constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kHighSurrogateLast = 0xDBFF;

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool BeginsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

bool AnyNameBeginsWith(std::span<const MacroRecord> macros, std::u16string_view candidate) {
    return std::any_of(macros.begin(), macros.end(),
                       [&](const MacroRecord& m) { return BeginsWithIgnoringCase(MacroName(m), candidate); });
}

std::u16string DecimalText(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

uint16_t LowestFreeMacroId(std::span<const MacroRecord> macros) {
    // One bit more than there are ids, so an id is its own index and bit 0 stays unused.
    std::bitset<kMaxMacros + 1> used;
    for (const MacroRecord& macro : macros) {
        // Ids outside the range do not block a free one, and bitset::set would throw on them.
        if (macro.macroId >= 1 && macro.macroId <= kMaxMacros) used.set(macro.macroId);
    }
    for (uint16_t id = 1; id <= kMaxMacros; ++id) {
        if (!used.test(id)) return id;
    }
    return kNoFreeMacroId;
}

int ParseTypedNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // One above the int maximum, so that a negated value can still reach the int minimum. Holding
    // the value here after each digit keeps a long number from overflowing 64 bits.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) return static_cast<int>(std::max<int64_t>(-value, std::numeric_limits<int>::min()));
    return static_cast<int>(std::min<int64_t>(value, std::numeric_limits<int>::max()));
}

// Text without digits parses as 0 and so becomes 1 play; 300 becomes 255.
int ClampPlayCount(int typed) { return std::clamp(typed, kMinPlayCount, kMaxPlayCount); }

TypedDelay DelayFromTyped(int typed) {
    TypedDelay result;
    // The sign is tested before the cast, as -1 would otherwise turn into a huge unsigned delay
    // and be reported as too long.
    uint32_t delay = typed < 0 ? 0 : static_cast<uint32_t>(typed);
    if (delay > kMaxTypedDelay) {
        result.tooLong = true;
        delay = kMaxTypedDelay;
    }
    // 1234 becomes 1230; the maximum is already a multiple of the step.
    result.delay = delay - delay % kDelayStep;
    return result;
}

std::string DelayTooLongMessage(const TextSource& texts) {
    return FormatWithInteger(texts.Text("MACRO_ACTION_ERR_DELAY_MAX"), kMaxTypedDelay);
}

std::string TooManyMacrosMessage(const TextSource& texts) {
    return FormatWithInteger(texts.Text("MACRO_ERR_MAX"), kMaxMacros);
}

std::u16string CutMacroName(std::u16string_view name) {
    std::size_t length = std::min<std::size_t>(name.size(), kMaxMacroNameLength);
    // A high surrogate as the last kept unit would lose its partner: cut before it.
    if (length < name.size() && length > 0 && name[length - 1] >= kHighSurrogateFirst &&
        name[length - 1] <= kHighSurrogateLast) {
        // With a pair at indexes 248 and 249, 248 units remain. A name that fits whole is not
        // shortened, whatever its last unit is.
        --length;
    }
    return std::u16string(name.substr(0, length));
}

MacroRecord MakeNewMacro(std::u16string_view name, uint16_t macroId) {
    MacroRecord macro;
    SetMacroName(macro, CutMacroName(name));
    macro.playCount = kMinPlayCount;
    macro.isNew = 1;
    macro.macroId = macroId;
    macro.stepCount = 0;
    return macro;
}

std::u16string NextNewMacroName(std::span<const MacroRecord> macros, int& counter, std::u16string_view prefix) {
    // While the list has entries the counter only grows, so the number of a deleted macro is not
    // offered again.
    if (macros.empty()) counter = 0;
    while (true) {
        ++counter;
        std::u16string candidate = std::u16string(prefix) + DecimalText(counter);
        // The candidate is the prefix in this test: an entry named "Macro12" also rules out
        // "Macro1", not just its own name.
        if (!AnyNameBeginsWith(macros, candidate)) return candidate;
    }
}

std::optional<MacroRecord> CreateNextMacro(std::span<const MacroRecord> macros, int& counter,
                                           std::u16string_view prefix) {
    // Refusing first leaves the counter unchanged, and with fewer macros than ids the id search
    // below is certain to find one.
    if (macros.size() >= static_cast<std::size_t>(kMaxMacros)) return std::nullopt;
    const std::u16string name = NextNewMacroName(macros, counter, prefix);
    return MakeNewMacro(name, LowestFreeMacroId(macros));
}

uint32_t RecordedDelay(uint32_t measured, bool recordDelayOption) {
    // With the option off the measured time is ignored, even when it is shorter than the fixed
    // delay.
    return recordDelayOption ? std::min(measured, kMaxRecordedDelay) : kUnmeasuredDelay;
}

int InsertRecordedStep(std::vector<MacroStep>& steps, int selectedRow, const RecordedStep& step) {
    if (steps.size() >= static_cast<std::size_t>(kMaxMacroSteps)) return -1;
    const int count = static_cast<int>(steps.size());
    const int row = (selectedRow >= 0 && selectedRow < count) ? selectedRow + 1 : count;
    MacroStep inserted{0, step.keyCode, step.action};
    // Splits the pause around the new row: if the row above had 100 ms and the step was measured
    // at 30, the row above gets 30 and the new one 100. In an empty list the measured delay is
    // discarded. The step's delay is stored as given, so RecordedDelay has to be applied
    // beforehand.
    if (row > 0) {
        MacroStep& before = steps[static_cast<std::size_t>(row - 1)];
        inserted.delay = before.delay;
        before.delay = step.delay;
    }
    // Comes after the delay exchange because inserting may reallocate the vector and invalidate
    // the reference to the row above.
    steps.insert(steps.begin() + row, inserted);
    return row;
}

int MoveStep(std::vector<MacroStep>& steps, int from, int to) {
    const int count = static_cast<int>(steps.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return from;
    const MacroStep moved = steps[static_cast<std::size_t>(from)];
    steps.erase(steps.begin() + from);
    // The target counts positions after the removal, so moving row 0 of A B C D to 2 gives B C A
    // D, and the last index appends.
    steps.insert(steps.begin() + to, moved);
    return to;
}

}  // namespace tessel
