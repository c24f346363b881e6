// The rules in the program's settings store, under their own key (names::kRulesKey): "Count" (number of rules),
// "Rule00", "Rule01", ... (one rule each, as a JSON object {"app", "exe", "title", "profile" 1..3}), and
// "Fallback" ("stay" or "1".."3"). The store is read through its interface, so the running program and tesselctl
// see the same rules in the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings_store.h"
#include "rules/profile_rules.h"

namespace tessel {

// Something in the stored rules that could not be used; the rest is read all the same.
struct RulesMessage {
    enum class Problem {
        DamagedRule,       // entry's text is not a rule, or a rule with a fault (skipped)
        MissingRule,       // entry is absent although the count includes it (skipped)
        DamagedCount,      // the count is not a number (no rules read)
        TooManyRules,      // the count exceeds kMaxRuleCount (only the first kMaxRuleCount are read)
        DamagedFallback,   // the fallback is neither "stay" nor 1..3 (taken as "stay")
    };
    Problem problem = Problem::DamagedRule;
    int entry = -1;        // for DamagedRule and MissingRule: the stored entry's number (0-based), else -1
    RuleFault fault = RuleFault::None;  // for DamagedRule when the text was a rule with a fault

    bool operator==(const RulesMessage&) const = default;
};

// A text to show the user: the language key, and the number its one %d conversion takes (none when the text
// has none). Callers fill it in with FormatWithInteger.
struct RuleText {
    std::string_view key;
    std::optional<int64_t> number;
};

// Key of the language text that says a message's problem.
std::string_view RulesMessageTextKey(RulesMessage::Problem problem);
// The whole text of a message: its key and number (the entry's number 1-based, or the most rules kept).
RuleText RulesMessageText(const RulesMessage& message);

struct LoadedRules {
    ProfileRules rules;
    std::vector<RulesMessage> messages;
};

// Reads the rules; never fails as a whole: what cannot be used is skipped with a message. No rules stored gives
// an empty list that stays where it is.
LoadedRules LoadRules(const SettingsStore& store);
// Writes rules (whose rules pass CheckRule), replacing what is stored; entries beyond the new count are
// emptied. False when the store cannot be written (what was written stays; the count is written last, so a
// reader never sees more rules than were written).
bool SaveRules(SettingsStore& store, const ProfileRules& rules);

// One rule's stored text and back; exposed for the tests and the fuzz target. ParseRule gives nullopt (with
// fault set when the text was a rule object with a fault) for anything that is not a valid rule.
std::string FormatRule(const ProfileRule& rule);
std::optional<ProfileRule> ParseRule(std::string_view text, RuleFault* fault = nullptr);

}  // namespace tessel
