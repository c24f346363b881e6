/*
 * Keeps the rules in the settings store as a count, one JSON text per rule and a fallback.
 * LoadRules takes the count from ReadRuleCount, passes each entry through ParseRule and ends with
 * ReadFallback; what cannot be used becomes a message instead of a failure. SaveRules writes the
 * entries made by FormatRule before the count that makes them visible. RulesMessageText gives a
 * message its language key and number.
 */
#include "rules/rules_store.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/settings_names.h"

namespace tessel {

namespace {

using Json = nlohmann::json;

// Longest stored rule text read: each field at its longest, every byte escaped by JSON, and room for the names.
constexpr std::size_t kMaxRuleTextLength = 3 * 6 * kMaxRuleFieldLength + 256;

// Pads n with zeros to at least kRuleNameDigits digits, the width that * takes from the arguments.
// LoadRules and SaveRules must both name entries through this to find the same ones.
std::string RuleEntryName(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", names::kRuleNameDigits, n);
    return std::string(names::kRuleNamePrefix) + digits;
}


bool StringField(const Json& object, const char* name, std::string& into) {
    const auto found = object.find(name);
    if (found == object.end()) return true;  // absent: empty
    if (!found->is_string()) return false;
    into = found->get<std::string>();
    return true;
}

// The profile 1..3 as stored, 0..2 in into.
bool ProfileField(const Json& object, int& into) {
    const auto found = object.find("profile");
    // The parser marks a whole number as unsigned when it has no minus sign, so -1, 2.0 and "2"
    // are refused. The range is tested before the cast to int could cut the value.
    if (found == object.end() || !found->is_number_unsigned()) return false;
    const auto stored = found->get<uint64_t>();
    if (stored < 1 || stored > static_cast<uint64_t>(kRuleProfileCount)) return false;
    into = static_cast<int>(stored) - 1;
    return true;
}

// How many entries LoadRules tries at most, and whether an absent one ends the list or is reported
// as missing.
struct RuleCount {
    std::size_t count = 0;
    bool untilMissing = false;  // the count was damaged or too large: read entries until the first missing one
};

RuleCount ReadRuleCount(const SettingsStore& store, std::vector<RulesMessage>& messages) {
    const std::optional<SettingValue> value = store.Read(names::kRulesKey, names::kRuleCountValue);
    // No count stored means no rules, and that is not worth a message.
    if (!value) return {};
    if (value->type != SettingValue::Type::Number) {
        messages.push_back({RulesMessage::Problem::DamagedCount, -1, RuleFault::None});
        return {kMaxRuleCount, true};
    }
    // A count of 150 is reported and read as 100, with the first absent entry ending the list
    // instead of each gap giving a message.
    if (value->number > kMaxRuleCount) {
        messages.push_back({RulesMessage::Problem::TooManyRules, -1, RuleFault::None});
        return {kMaxRuleCount, true};
    }
    return {value->number, false};
}

std::optional<int> ReadFallback(const SettingsStore& store, std::vector<RulesMessage>& messages) {
    const std::optional<SettingValue> value = store.Read(names::kRulesKey, names::kRuleFallbackValue);
    if (!value) return std::nullopt;
    if (value->type == SettingValue::Type::String) {
        // Letter case counts here, unlike in ParseFallback: SaveRules writes exactly this form, so
        // "Stay" in the store is reported as damaged.
        if (value->text == kStayFallback) return std::nullopt;
        if (value->text.size() == 1 && value->text[0] >= '1' && value->text[0] < '1' + kRuleProfileCount)
            return value->text[0] - '1';
    }
    messages.push_back({RulesMessage::Problem::DamagedFallback, -1, RuleFault::None});
    return std::nullopt;
}

}  // namespace

std::string_view RulesMessageTextKey(RulesMessage::Problem problem) {
    switch (problem) {
        case RulesMessage::Problem::DamagedRule: return "RULES_DAMAGED_RULE";
        case RulesMessage::Problem::MissingRule: return "RULES_MISSING_RULE";
        case RulesMessage::Problem::DamagedCount: return "RULES_DAMAGED_COUNT";
        case RulesMessage::Problem::TooManyRules: return "RULES_TOO_MANY";
        case RulesMessage::Problem::DamagedFallback: return "RULES_DAMAGED_FALLBACK";
    }
    return "RULES_DAMAGED_RULE";
}

RuleText RulesMessageText(const RulesMessage& message) {
    const std::string_view key = RulesMessageTextKey(message.problem);
    switch (message.problem) {
        case RulesMessage::Problem::DamagedRule:
        case RulesMessage::Problem::MissingRule: return {key, message.entry + 1};
        case RulesMessage::Problem::TooManyRules: return {key, static_cast<int64_t>(kMaxRuleCount)};
        case RulesMessage::Problem::DamagedCount:
        case RulesMessage::Problem::DamagedFallback: break;
    }
    return {key, std::nullopt};
}

std::string FormatRule(const ProfileRule& rule) {
    Json json = Json::object();
    json["app"] = rule.app;
    // An empty field is left out, and StringField reads an absent one back as empty.
    if (!rule.executable.empty()) json["exe"] = rule.executable;
    if (!rule.titleContains.empty()) json["title"] = rule.titleContains;
    json["profile"] = rule.profile + 1;
    // Text that is not UTF-8 (a title copied from a window may be) is kept readable with replacement characters.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ProfileRule> ParseRule(std::string_view text, RuleFault* fault) {
    // Cleared first, so None together with nullopt means the text failed before CheckRule. Profile
    // 4 is such a case, because ProfileField already refuses it.
    if (fault != nullptr) *fault = RuleFault::None;
    if (text.size() > kMaxRuleTextLength) return std::nullopt;
    const Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    ProfileRule rule;
    if (!StringField(json, "app", rule.app) || !StringField(json, "exe", rule.executable) ||
        !StringField(json, "title", rule.titleContains) || !ProfileField(json, rule.profile)) {
        return std::nullopt;
    }
    const RuleFault found = CheckRule(rule);
    if (found != RuleFault::None) {
        if (fault != nullptr) *fault = found;
        return std::nullopt;
    }
    return rule;
}

LoadedRules LoadRules(const SettingsStore& store) {
    LoadedRules loaded;
    const RuleCount count = ReadRuleCount(store, loaded.messages);
    for (std::size_t i = 0; i < count.count; ++i) {
        const int entry = static_cast<int>(i);
        const std::optional<SettingValue> stored = store.Read(names::kRulesKey, RuleEntryName(entry));
        if (!stored && count.untilMissing) break;
        if (!stored) {
            // A gap costs one message, not the rest of the list: with a count of 3 and Rule01
            // absent, entries 0 and 2 become the first two rules.
            loaded.messages.push_back({RulesMessage::Problem::MissingRule, entry, RuleFault::None});
            continue;
        }
        RuleFault fault = RuleFault::None;
        std::optional<ProfileRule> rule;
        // An entry of another type leaves rule empty and fault None, and is reported as
        // DamagedRule like unreadable text.
        if (stored->type == SettingValue::Type::String) rule = ParseRule(stored->text, &fault);
        if (!rule) {
            loaded.messages.push_back({RulesMessage::Problem::DamagedRule, entry, fault});
            continue;
        }
        loaded.rules.rules.push_back(std::move(*rule));
    }
    loaded.rules.fallback = ReadFallback(store, loaded.messages);
    return loaded;
}

bool SaveRules(SettingsStore& store, const ProfileRules& rules) {
    const std::size_t count = std::min(rules.rules.size(), kMaxRuleCount);
    std::size_t stored = 0;
    // The old count must be read before it is overwritten, as it tells which entries to empty.
    // Going from 5 rules to 3 writes entries 0 to 2, the fallback and the count, then empties
    // entries 3 and 4.
    if (const std::optional<SettingValue> old = store.Read(names::kRulesKey, names::kRuleCountValue);
        old && old->type == SettingValue::Type::Number) {
        stored = std::min<std::size_t>(old->number, kMaxRuleCount);
    }
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        // After the first failure ok stops all further writes. When a list grows from 3 rules to 5
        // and entry 4 fails, the stored count is therefore still 3.
        ok = ok && store.Write(names::kRulesKey, RuleEntryName(static_cast<int>(i)),
                               SettingValue::String(FormatRule(rules.rules[i])));
    }
    const std::string fallback = rules.fallback ? std::to_string(*rules.fallback + 1) : std::string(kStayFallback);
    ok = ok && store.Write(names::kRulesKey, names::kRuleFallbackValue, SettingValue::String(fallback));
    ok = ok && store.Write(names::kRulesKey, names::kRuleCountValue, SettingValue::Number(static_cast<uint32_t>(count)));
    // Entries of a longer list before are emptied after the count no longer includes them.
    for (std::size_t i = count; ok && i < stored; ++i) {
        ok = store.Write(names::kRulesKey, RuleEntryName(static_cast<int>(i)), SettingValue::String(""));
    }
    return ok;
}

}  // namespace tessel
