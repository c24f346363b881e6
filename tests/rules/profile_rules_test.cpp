/*
 * Tries window-to-profile matching as tables of rule, window and expected answer. RuleMatches is
 * tested with one rule at a time, then ProfileFor with an ordered list and its fallback, and last
 * CheckRule, which judges a rule's own fields without a window. In the brace lists a rule reads
 * app, executable, title part, profile, and profiles count from 0.
 */
#include "rules/profile_rules.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// ownWindow is not set here and keeps its default, which has to be false: a window marked as the
// program's own gets no profile from ProfileFor.
WindowIdentity Window(std::string appClass, std::string instance, std::string title, std::string exe) {
    return WindowIdentity{std::move(appClass), std::move(instance), std::move(title), std::move(exe)};
}

const WindowIdentity kFirefox = Window("Firefox", "Navigator", "Tessel manual - Mozilla Firefox", "firefox-esr");
// Instance and executable are both empty, and the cases below need that: a rule that names an
// executable cannot match here, and an empty app must not match the empty instance.
const WindowIdentity kWaylandGame = Window("com.valvesoftware.Steam", "", "Steam", "");

struct MatchCase {
    const char* what;
    ProfileRule rule;
    WindowIdentity window;
    bool matches;
};

TEST(RuleMatching, ComparesTheAppWithClassOrInstanceAndTheOptionalFields) {
    const MatchCase cases[] = {
        {"class", {"Firefox", "", "", 0}, kFirefox, true},
        {"class in another letter case", {"firefox", "", "", 0}, kFirefox, true},
        {"instance", {"navigator", "", "", 0}, kFirefox, true},
        {"part of the class is not the class", {"Fire", "", "", 0}, kFirefox, false},
        {"the title is not an app id", {"Mozilla", "", "", 0}, kFirefox, false},
        {"wayland app id", {"com.valvesoftware.steam", "", "", 0}, kWaylandGame, true},
        {"an empty instance matches no empty app", {"", "", "", 0}, kWaylandGame, false},
        {"executable", {"Firefox", "FIREFOX-ESR", "", 0}, kFirefox, true},
        {"other executable", {"Firefox", "firefox", "", 0}, kFirefox, false},
        {"executable unknown", {"com.valvesoftware.Steam", "steam", "", 0}, kWaylandGame, false},
        {"title part", {"Firefox", "", "TESSEL MANUAL", 0}, kFirefox, true},
        {"title part missing", {"Firefox", "", "YouTube", 0}, kFirefox, false},
        {"all three", {"navigator", "firefox-esr", "manual", 0}, kFirefox, true},
        {"all three, title wrong", {"navigator", "firefox-esr", "inbox", 0}, kFirefox, false},
        // Letter case is ASCII only: non-ASCII letters compare as they are.
        {"UTF-8 title part", {"Firefox", "", "CAFÉ", 0}, Window("Firefox", "", "Le café - Firefox", ""), false},
        {"UTF-8 title part, same É", {"Firefox", "", "CAFé", 0}, Window("Firefox", "", "Le café", ""), true},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(RuleMatches(c.rule, c.window), c.matches) << c.what;
}

TEST(RuleMatching, TheFirstMatchingRuleWinsElseTheFallback) {
    ProfileRules rules;
    // "Music - YouTube" fits the first two rules and gets 2 from the first; kFirefox lacks that
    // title part and falls to the second, so a specific rule has to stand before the general one.
    rules.rules = {{"Firefox", "", "YouTube", 2}, {"Firefox", "", "", 1}, {"navigator", "", "", 0}};
    EXPECT_EQ(ProfileFor(rules, Window("Firefox", "Navigator", "Music - YouTube", "")), 2);
    EXPECT_EQ(ProfileFor(rules, kFirefox), 1);  // the third rule matches too, but later
    // Class Other fits no rule, but instance Navigator equals the third rule's app apart from
    // letter case, so 0 is that rule's profile.
    EXPECT_EQ(ProfileFor(rules, Window("Other", "Navigator", "", "")), 0);
    EXPECT_EQ(ProfileFor(rules, kWaylandGame), std::nullopt);  // no fallback: stay
    rules.fallback = 2;
    EXPECT_EQ(ProfileFor(rules, kWaylandGame), 2);
    WindowIdentity own = kFirefox;
    own.ownWindow = true;
    EXPECT_EQ(ProfileFor(rules, own), std::nullopt) << "the program's own windows neither match nor fall back";
}

TEST(RuleMatching, CheckRuleNamesTheFirstFault) {
    // The limit is inclusive: a field of kMaxRuleFieldLength characters passes and one more is
    // FieldTooLong.
    const std::string longest(kMaxRuleFieldLength, 'a');
    const std::pair<ProfileRule, RuleFault> cases[] = {
        {{"a", "", "", 0}, RuleFault::None},
        {{longest, longest, longest, 2}, RuleFault::None},
        {{"", "steam", "", 0}, RuleFault::NoApp},
        {{"a", longest + "a", "", 0}, RuleFault::FieldTooLong},
        {{"a", "", "tab\there", 0}, RuleFault::ControlCharacter},
        {{"a\x7f", "", "", 0}, RuleFault::ControlCharacter},
        {{"a", "", "", 3}, RuleFault::BadProfile},
        {{"a", "", "", -1}, RuleFault::BadProfile},
    };
    for (const auto& [rule, fault] : cases) EXPECT_EQ(CheckRule(rule), fault) << rule.app << " " << rule.profile;
}

}  // namespace
}  // namespace tessel
