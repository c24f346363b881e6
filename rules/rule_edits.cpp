/*
 * Edits the stored rule list and translates it to and from the JSON listing. Each edit loads the
 * whole list with LoadRules, changes it in memory and writes all of it back through Saved; bad
 * input is refused before anything is written. RuleEditText turns a failed result into a language
 * key. RulesJson and ParseRulesJson mirror each other: profiles and entries are 0-based in memory
 * and one higher in the text.
 */
#include "rules/rule_edits.h"

#include <nlohmann/json.hpp>

namespace tessel {

namespace {

using Json = nlohmann::json;

// Longest listing read back: every rule at its longest, escaped, and the skipped entries.
constexpr std::size_t kMaxListingLength = (kMaxRuleCount + 1) * (3 * 6 * kMaxRuleFieldLength + 256);

struct ProblemName {
    RulesMessage::Problem problem;
    std::string_view name;
};
// RulesJson writes these names and MessageFrom looks them up again. A Problem without a row here
// is left out of the listing, and a name not found here makes ParseRulesJson refuse the whole
// listing.
constexpr ProblemName kProblemNames[] = {
    {RulesMessage::Problem::DamagedRule, "damaged-rule"},
    {RulesMessage::Problem::MissingRule, "missing-rule"},
    {RulesMessage::Problem::DamagedCount, "damaged-count"},
    {RulesMessage::Problem::TooManyRules, "too-many-rules"},
    {RulesMessage::Problem::DamagedFallback, "damaged-fallback"},
};

RuleEditResult Saved(SettingsStore& store, const ProfileRules& rules) {
    if (!SaveRules(store, rules)) return {RuleEditError::NotSaved, RuleFault::None};
    return {};
}

// An absent key fails here, since RulesJson writes each field even when it is empty; into is left
// alone on failure.
bool StringAt(const Json& object, const char* name, std::string& into) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return false;
    into = found->get<std::string>();
    return true;
}

bool IntAt(const Json& object, const char* name, int low, int high, int& into) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number_integer()) return false;
    const auto value = found->get<int64_t>();
    // An unsigned value beyond int64_t would come out negative in value, so it is compared as
    // unsigned first. The cast needs high to be non-negative, as the callers here pass it.
    if (found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(high)) return false;
    if (value < low || value > high) return false;
    into = static_cast<int>(value);
    return true;
}

// Ends with CheckRule, so a listing cannot bring in a rule that AddStoredRule would refuse. On
// false, rule may be partly filled and must be dropped.
bool RuleFrom(const Json& json, ProfileRule& rule) {
    int profile = 0;
    if (!json.is_object() || !StringAt(json, "app", rule.app) || !StringAt(json, "exe", rule.executable) ||
        !StringAt(json, "title", rule.titleContains) || !IntAt(json, "profile", 1, kRuleProfileCount, profile)) {
        return false;
    }
    rule.profile = profile - 1;
    return CheckRule(rule) == RuleFault::None;
}

bool MessageFrom(const Json& json, RulesMessage& message) {
    std::string name;
    int entry = 0;
    if (!json.is_object() || !StringAt(json, "problem", name) ||
        !IntAt(json, "entry", 0, static_cast<int>(kMaxRuleCount), entry)) {
        return false;
    }
    for (const ProblemName& known : kProblemNames) {
        if (known.name == name) {
            message.problem = known.problem;
            // Entry 0 becomes -1, which stands for no entry, and 3 becomes stored entry 2. The
            // listing carries no fault, so message.fault stays None.
            message.entry = entry - 1;
            return true;
        }
    }
    return false;
}

}  // namespace

RuleText RuleEditText(const RuleEditResult& result, int number) {
    switch (result.error) {
        case RuleEditError::BadRule:
            switch (result.fault) {
                case RuleFault::NoApp: return {"RULES_NO_APP", std::nullopt};
                case RuleFault::FieldTooLong:
                    return {"RULES_FIELD_TOO_LONG", static_cast<int64_t>(kMaxRuleFieldLength)};
                case RuleFault::ControlCharacter: return {"RULES_CONTROL_CHARACTER", std::nullopt};
                case RuleFault::BadProfile:
                case RuleFault::None: break;
            }
            return {"RULES_BAD_PROFILE", std::nullopt};
        case RuleEditError::TooManyRules: return {"RULES_LIST_FULL", static_cast<int64_t>(kMaxRuleCount)};
        case RuleEditError::NoSuchRule: return {"RULES_NO_SUCH_RULE", number};
        case RuleEditError::BadFallback: return {"RULES_BAD_FALLBACK", std::nullopt};
        case RuleEditError::NotSaved:
        case RuleEditError::None: break;
    }
    // Reached for None as well, so the text only makes sense for a result that is not Ok().
    return {"RULES_NOT_SAVED", std::nullopt};
}

std::optional<std::optional<int>> ParseFallback(std::string_view text) {
    // The outer optional says whether the text was understood, the inner one holds the profile.
    // emplace() without an argument gives a present nullopt for "stay"; assigning std::nullopt
    // would empty the outer one and read as a failure.
    std::optional<std::optional<int>> fallback;
    if (EqualIgnoringCase(text, kStayFallback))
        fallback.emplace();
    else if (text.size() == 1 && text[0] >= '1' && text[0] < '1' + kRuleProfileCount)
        fallback.emplace(text[0] - '1');
    return fallback;
}

RuleEditResult AddStoredRule(SettingsStore& store, const ProfileRule& rule) {
    const RuleFault fault = CheckRule(rule);
    if (fault != RuleFault::None) return {RuleEditError::BadRule, fault};
    // Entries that LoadRules skips are not in this list, so saving it closes their gaps: with
    // Rule01 damaged, the old Rule02 is written back as Rule01. The other edits do the same.
    ProfileRules rules = LoadRules(store).rules;
    if (rules.rules.size() >= kMaxRuleCount) return {RuleEditError::TooManyRules, RuleFault::None};
    rules.rules.push_back(rule);
    return Saved(store, rules);
}

RuleEditResult RemoveStoredRule(SettingsStore& store, int number) {
    ProfileRules rules = LoadRules(store).rules;
    // Zero would pass the size comparison, so the test against 1 is what keeps number - 1 from
    // pointing before the first rule.
    if (number < 1 || static_cast<std::size_t>(number) > rules.rules.size())
        return {RuleEditError::NoSuchRule, RuleFault::None};
    rules.rules.erase(rules.rules.begin() + (number - 1));
    return Saved(store, rules);
}

RuleEditResult ReplaceStoredRule(SettingsStore& store, int number, const ProfileRule& rule) {
    const RuleFault fault = CheckRule(rule);
    if (fault != RuleFault::None) return {RuleEditError::BadRule, fault};
    ProfileRules rules = LoadRules(store).rules;
    if (number < 1 || static_cast<std::size_t>(number) > rules.rules.size())
        return {RuleEditError::NoSuchRule, RuleFault::None};
    rules.rules[static_cast<std::size_t>(number - 1)] = rule;
    return Saved(store, rules);
}

RuleEditResult MoveStoredRule(SettingsStore& store, int number, int offset) {
    ProfileRules rules = LoadRules(store).rules;
    const auto count = static_cast<int64_t>(rules.rules.size());
    // Added in 64 bits, so a large offset cannot overflow int before the range test.
    const int64_t to = static_cast<int64_t>(number) + offset;
    if (number < 1 || number > count || to < 1 || to > count) return {RuleEditError::NoSuchRule, RuleFault::None};
    // Copied because the erase removes the original. The target is the place in the finished list
    // and needs no correction: moving rule 1 of A, B, C by +1 gives to = 2, the erase leaves B, C,
    // and inserting at index 1 gives B, A, C.
    const ProfileRule moved = rules.rules[static_cast<std::size_t>(number - 1)];
    rules.rules.erase(rules.rules.begin() + (number - 1));
    rules.rules.insert(rules.rules.begin() + (to - 1), moved);
    return Saved(store, rules);
}

RuleEditResult SetStoredFallback(SettingsStore& store, std::string_view fallback) {
    const std::optional<std::optional<int>> parsed = ParseFallback(fallback);
    if (!parsed) return {RuleEditError::BadFallback, RuleFault::None};
    ProfileRules rules = LoadRules(store).rules;
    rules.fallback = *parsed;
    return Saved(store, rules);
}

std::string RulesJson(const LoadedRules& loaded) {
    Json rules = Json::array();
    int number = 1;
    for (const ProfileRule& rule : loaded.rules.rules) {
        rules.push_back({{"number", number++},
                         {"app", rule.app},
                         {"exe", rule.executable},
                         {"title", rule.titleContains},
                         {"profile", rule.profile + 1}});
    }
    Json skipped = Json::array();
    for (const RulesMessage& message : loaded.messages) {
        for (const ProblemName& known : kProblemNames) {
            if (known.problem == message.problem)
                skipped.push_back({{"problem", known.name}, {"entry", message.entry + 1}});
        }
    }
    Json listing = Json::object();
    listing["rules"] = std::move(rules);
    listing["fallback"] = loaded.rules.fallback ? Json(*loaded.rules.fallback + 1) : Json(kStayFallback);
    listing["skipped"] = std::move(skipped);
    // With replace, bytes that are not UTF-8 become replacement characters; the default handler
    // would throw.
    return listing.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<LoadedRules> ParseRulesJson(std::string_view text) {
    // The limit is 101 * (3 * 6 * 256 + 256) = 491264 bytes, tested before any parsing is done.
    if (text.size() > kMaxListingLength) return std::nullopt;
    const Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    const auto rules = json.find("rules");
    const auto fallback = json.find("fallback");
    const auto skipped = json.find("skipped");
    // LoadRules leaves at most one message per entry, one for the count and one for the fallback,
    // hence kMaxRuleCount + 2 skipped items.
    if (rules == json.end() || !rules->is_array() || rules->size() > kMaxRuleCount || fallback == json.end() ||
        skipped == json.end() || !skipped->is_array() || skipped->size() > kMaxRuleCount + 2) {
        return std::nullopt;
    }
    LoadedRules loaded;
    for (const Json& item : *rules) {
        ProfileRule rule;
        if (!RuleFrom(item, rule)) return std::nullopt;
        loaded.rules.rules.push_back(std::move(rule));
    }
    if (fallback->is_string()) {
        const std::optional<std::optional<int>> parsed = ParseFallback(fallback->get<std::string>());
        if (!parsed || *parsed) return std::nullopt;  // the only text a listing gives is "stay"
    } else {
        int profile = 0;
        if (!IntAt(json, "fallback", 1, kRuleProfileCount, profile)) return std::nullopt;
        loaded.rules.fallback = profile - 1;
    }
    for (const Json& item : *skipped) {
        RulesMessage message;
        if (!MessageFrom(item, message)) return std::nullopt;
        loaded.messages.push_back(message);
    }
    return loaded;
}

}  // namespace tessel
