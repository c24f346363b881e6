// The changes tesselctl and the running program's session-bus interface make to the stored rules, and the JSON
// form in which both list them, so that the list reads the same whichever of them carried the command out.
// Numbers of rules are 1-based as listed; profiles 1..3 in the JSON and in what users type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/settings_store.h"
#include "rules/rules_store.h"

namespace tessel {

enum class RuleEditError {
    None,
    BadRule,       // the rule has a fault (see fault)
    TooManyRules,  // the list holds kMaxRuleCount rules already
    NoSuchRule,    // no rule has that number
    BadFallback,   // neither "stay" nor 1..3
    NotSaved,      // the settings store could not be written
};

struct RuleEditResult {
    RuleEditError error = RuleEditError::None;
    RuleFault fault = RuleFault::None;  // for BadRule
    bool Ok() const { return error == RuleEditError::None; }
};

// The text that says why an edit failed; number is the rule number RemoveStoredRule was given.
RuleText RuleEditText(const RuleEditResult& result, int number = 0);

// Appends rule (profile 0..2) to the stored list.
RuleEditResult AddStoredRule(SettingsStore& store, const ProfileRule& rule);
// Removes rule number (1-based) from the stored list.
RuleEditResult RemoveStoredRule(SettingsStore& store, int number);
// Puts rule (profile 0..2) in the place of rule number (1-based), keeping the others and their order.
RuleEditResult ReplaceStoredRule(SettingsStore& store, int number, const ProfileRule& rule);
// Moves rule number (1-based) by offset places (-1 up, +1 down); a move past either end is NoSuchRule.
RuleEditResult MoveStoredRule(SettingsStore& store, int number, int offset);
// Sets the stored fallback from what a user typed: "stay" (any letter case) or "1".."3".
RuleEditResult SetStoredFallback(SettingsStore& store, std::string_view fallback);

// "stay" (any letter case) gives a present nullopt, "1".."3" the profile 0..2; anything else nullopt.
std::optional<std::optional<int>> ParseFallback(std::string_view text);

// The listing: {"rules": [{"number", "app", "exe", "title", "profile"}...], "fallback": "stay" or 1..3,
// "skipped": [{"problem", "entry"}...]} (entry 1-based or 0 when the problem concerns no entry).
std::string RulesJson(const LoadedRules& loaded);
// The listing back; nullopt when text is not one (every field is checked).
std::optional<LoadedRules> ParseRulesJson(std::string_view text);

}  // namespace tessel
