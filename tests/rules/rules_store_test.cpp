/*
 * Checks that profile rules survive storing, that a damaged store still gives up its usable
 * entries, and that edits change the stored list as asked. SaveRules and LoadRules turn a
 * ProfileRules into entries named Count, Rule00 and up, and Fallback under one key, and back, with
 * a message for what could not be read. The edits work on the store itself, so their tests read
 * the result with LoadRules. Numbering differs by layer: profiles count from 0 in memory and from
 * 1 in stored text, and rules count from 0 in entry names and from 1 in the edits.
 */
#include "rules/rules_store.h"

#include <gtest/gtest.h>

#include "base/file_settings_store.h"
#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "rules/rule_edits.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

using Problem = RulesMessage::Problem;

ProfileRules SomeRules() {
    ProfileRules rules;
    // The third title part holds quotes, a percent sign, a semicolon, brackets, a backslash and a
    // non-ASCII letter, characters that an INI file or JSON could mangle if they were not escaped.
    rules.rules = {{"Firefox", "firefox-esr", "", 1},
                   {"steam_app_570", "", "Dota 2", 2},
                   {"org.gnome.Terminal", "", "\"quoted\" = %20 ; [section] \\ é", 0}};
    rules.fallback = 0;
    return rules;
}

void PutString(SettingsStore& store, std::string_view name, std::string text) {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the calling test.
    ASSERT_TRUE(store.Write(names::kRulesKey, name, SettingValue::String(std::move(text))));
}

TEST(RulesStore, RulesGoIntoTheSettingsFileAndComeBack) {
    test::TempFolder folder;
    FileSettingsStore file(folder.Path() / "settings.ini");
    EXPECT_EQ(LoadRules(file).rules, ProfileRules{}) << "nothing stored: no rules, and the profile stays";

    const ProfileRules rules = SomeRules();
    ASSERT_TRUE(SaveRules(file, rules));
    // A second store on the same path reads the file itself, so the comparison does not rest on
    // anything the first store keeps in memory.
    const LoadedRules loaded = LoadRules(FileSettingsStore(folder.Path() / "settings.ini"));
    EXPECT_EQ(loaded.rules, rules);
    EXPECT_TRUE(loaded.messages.empty());

    // This list has one rule and no fallback, so saving it must also replace the stored fallback
    // of 0.
    ProfileRules shorter;
    shorter.rules = {rules.rules[2]};
    ASSERT_TRUE(SaveRules(file, shorter));
    EXPECT_EQ(LoadRules(file).rules, shorter);
    EXPECT_EQ(file.Read(names::kRulesKey, "Rule01"), SettingValue::String("")) << "the longer list's rest is emptied";
}

TEST(RulesStore, DamagedEntriesAreSkippedWithAMessageAndTheOthersKept) {
    MemorySettingsStore store;
    ASSERT_TRUE(SaveRules(store, SomeRules()));
    // Three rules were saved; a count of 9 makes the loader look at Rule00 to Rule08. Of these,
    // 01, 02 and 07 are usable, and they keep their order.
    ASSERT_TRUE(store.Write(names::kRulesKey, "Count", SettingValue::Number(9)));
    PutString(store, "Rule00", "{\"app\": \"Firefox\"");                         // not JSON
    PutString(store, "Rule03", "{\"app\": \"\", \"profile\": 1}");              // a rule with a fault
    PutString(store, "Rule04", "{\"app\": \"a\", \"profile\": 4}");             // profile out of range
    PutString(store, "Rule05", "[\"a\", 1]");                                    // not an object
    ASSERT_TRUE(store.Write(names::kRulesKey, "Rule06", SettingValue::Number(3)));  // not a string
    PutString(store, "Rule07", "{\"app\": \"kitty\", \"profile\": 3, \"later\": true}");  // unknown field: kept
    // Rule08 is missing although the count includes it.
    PutString(store, "Fallback", "4");

    const LoadedRules loaded = LoadRules(store);
    ProfileRules expected;
    // Rule07 stores profile 3, which is 2 in memory.
    expected.rules = {SomeRules().rules[1], SomeRules().rules[2], {"kitty", "", "", 2}};
    EXPECT_EQ(loaded.rules, expected);
    // The number is the one in the entry's name, or -1 where the message is about no single rule.
    // A fault is given only for Rule03, which reads as a rule but has no app; the entries that
    // cannot be read as a rule carry None.
    const std::vector<RulesMessage> messages = {
        {Problem::DamagedRule, 0, RuleFault::None},  {Problem::DamagedRule, 3, RuleFault::NoApp},
        {Problem::DamagedRule, 4, RuleFault::None},  {Problem::DamagedRule, 5, RuleFault::None},
        {Problem::DamagedRule, 6, RuleFault::None},  {Problem::MissingRule, 8, RuleFault::None},
        {Problem::DamagedFallback, -1, RuleFault::None},
    };
    EXPECT_EQ(loaded.messages, messages);
}

TEST(RulesStore, ADamagedOrTooLargeCountReadsTheEntriesThatAreThere) {
    MemorySettingsStore store;
    ASSERT_TRUE(SaveRules(store, SomeRules()));
    PutString(store, "Count", "three");
    LoadedRules loaded = LoadRules(store);
    EXPECT_EQ(loaded.rules.rules, SomeRules().rules);
    EXPECT_EQ(loaded.messages, (std::vector<RulesMessage>{{Problem::DamagedCount, -1, RuleFault::None}}));

    // The largest 32-bit number gives one TooManyRules message and no MissingRule for the entries
    // it claims; the three that exist are still read.
    ASSERT_TRUE(store.Write(names::kRulesKey, "Count", SettingValue::Number(0xFFFFFFFF)));
    loaded = LoadRules(store);
    EXPECT_EQ(loaded.rules.rules, SomeRules().rules);
    EXPECT_EQ(loaded.messages, (std::vector<RulesMessage>{{Problem::TooManyRules, -1, RuleFault::None}}));
}

TEST(RulesStore, FallbackIsStayOrAProfile) {
    MemorySettingsStore store;
    const std::pair<std::string, std::optional<int>> stored[] = {{"stay", std::nullopt}, {"1", 0}, {"3", 2}};
    for (const auto& [text, fallback] : stored) {
        PutString(store, "Fallback", text);
        EXPECT_EQ(LoadRules(store).rules.fallback, fallback) << text;
        EXPECT_TRUE(LoadRules(store).messages.empty()) << text;
    }
    // Each of these gives one message and leaves the profile alone. The stored word is
    // case-sensitive, so "Stay" counts as damaged, although SetStoredFallback accepts "STAY".
    for (const std::string text : {"0", "Stay", "", "12"}) {
        PutString(store, "Fallback", text);
        EXPECT_EQ(LoadRules(store).rules.fallback, std::nullopt) << text;
        EXPECT_EQ(LoadRules(store).messages.size(), 1u) << text;
    }
}

TEST(RulesStore, ARuleTextThatIsNotUtf8IsStillWrittenAsJson) {
    const ProfileRule rule{"app", "", "bad \xff byte", 0};
    const std::optional<ProfileRule> back = ParseRule(FormatRule(rule));
    ASSERT_TRUE(back.has_value());
    // The byte ff cannot occur in UTF-8 and comes back as U+FFFD, encoded as ef bf bd. Such a rule
    // therefore does not compare equal after a round trip.
    EXPECT_EQ(back->titleContains, "bad \xef\xbf\xbd byte");
}

TEST(RuleEdits, AddRemoveAndFallbackChangeTheStoredList) {
    MemorySettingsStore store;
    EXPECT_TRUE(AddStoredRule(store, {"Firefox", "", "", 1}).Ok());
    EXPECT_TRUE(AddStoredRule(store, {"kitty", "kitty", "vim", 2}).Ok());
    const RuleEditResult bad = AddStoredRule(store, {"", "", "", 0});
    EXPECT_EQ(bad.error, RuleEditError::BadRule);
    EXPECT_EQ(bad.fault, RuleFault::NoApp);
    EXPECT_EQ(SetStoredFallback(store, "2").error, RuleEditError::None);
    // The refused "4" must leave the earlier "2" in place, which is read back below as fallback 1.
    EXPECT_EQ(SetStoredFallback(store, "4").error, RuleEditError::BadFallback);
    // Two rules are stored, so valid numbers are 1 and 2; 3 and 0 are the nearest ones outside.
    EXPECT_EQ(RemoveStoredRule(store, 3).error, RuleEditError::NoSuchRule);
    EXPECT_EQ(RemoveStoredRule(store, 0).error, RuleEditError::NoSuchRule);
    EXPECT_TRUE(RemoveStoredRule(store, 1).Ok());

    ProfileRules expected;
    expected.rules = {{"kitty", "kitty", "vim", 2}};
    expected.fallback = 1;
    EXPECT_EQ(LoadRules(store).rules, expected);
    EXPECT_TRUE(SetStoredFallback(store, "STAY").Ok());
    EXPECT_EQ(LoadRules(store).rules.fallback, std::nullopt);

    // An edit that is valid in itself still fails when the store cannot take it, and the result
    // says so.
    store.SetAvailable(false);
    EXPECT_EQ(AddStoredRule(store, {"a", "", "", 0}).error, RuleEditError::NotSaved);
}

TEST(RuleEdits, MovesChangeTheStoredOrderAndStopAtTheEnds) {
    struct Case {
        int number;
        int offset;
        RuleEditError error;
        std::vector<std::string> apps;  // the stored order afterwards
    };
    // A move shifts the rules it passes and does not swap: rule 1 moved by +2 gives b, c, a, where
    // a swap would give c, b, a. A target beyond either end is refused and leaves the order as it
    // was, not clamped to the end.
    const Case cases[] = {
        {2, -1, RuleEditError::None, {"b", "a", "c"}},
        {2, +1, RuleEditError::None, {"a", "c", "b"}},
        {1, +2, RuleEditError::None, {"b", "c", "a"}},
        {1, -1, RuleEditError::NoSuchRule, {"a", "b", "c"}},
        {3, +1, RuleEditError::NoSuchRule, {"a", "b", "c"}},
        {0, +1, RuleEditError::NoSuchRule, {"a", "b", "c"}},
        {4, -1, RuleEditError::NoSuchRule, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        ProfileRules rules;
        rules.rules = {{"a", "", "", 0}, {"b", "", "", 1}, {"c", "", "", 2}};
        // Set so that the check at the end shows that a move, made or refused, keeps the fallback.
        rules.fallback = 2;
        ASSERT_TRUE(SaveRules(store, rules));
        EXPECT_EQ(MoveStoredRule(store, c.number, c.offset).error, c.error) << c.number << " by " << c.offset;
        const ProfileRules after = LoadRules(store).rules;
        std::vector<std::string> apps;
        for (const ProfileRule& rule : after.rules) apps.push_back(rule.app);
        EXPECT_EQ(apps, c.apps) << c.number << " by " << c.offset;
        EXPECT_EQ(after.fallback, 2);
    }
}

TEST(RuleEdits, ReplaceKeepsThePlaceAndRefusesABadRule) {
    MemorySettingsStore store;
    ASSERT_TRUE(AddStoredRule(store, {"a", "", "", 0}).Ok());
    ASSERT_TRUE(AddStoredRule(store, {"b", "", "", 1}).Ok());
    EXPECT_TRUE(ReplaceStoredRule(store, 1, {"kitty", "kitty", "vim", 2}).Ok());
    EXPECT_EQ(ReplaceStoredRule(store, 3, {"x", "", "", 0}).error, RuleEditError::NoSuchRule);
    const RuleEditResult bad = ReplaceStoredRule(store, 2, {"", "", "", 0});
    EXPECT_EQ(bad.error, RuleEditError::BadRule);
    EXPECT_EQ(bad.fault, RuleFault::NoApp);
    // The refused edits leave rule 2 as it was, and the replaced rule stays first.
    const std::vector<ProfileRule> expected = {{"kitty", "kitty", "vim", 2}, {"b", "", "", 1}};
    EXPECT_EQ(LoadRules(store).rules.rules, expected);
}

TEST(RuleEdits, TheListStopsAtItsBound) {
    MemorySettingsStore store;
    ProfileRules full;
    // A list of exactly kMaxRuleCount rules can still be saved; one more is refused and the stored
    // list keeps its size.
    full.rules.assign(kMaxRuleCount, ProfileRule{"a", "", "", 0});
    ASSERT_TRUE(SaveRules(store, full));
    EXPECT_EQ(AddStoredRule(store, {"b", "", "", 0}).error, RuleEditError::TooManyRules);
    EXPECT_EQ(LoadRules(store).rules.rules.size(), kMaxRuleCount);
}

TEST(RuleEdits, TheListingReadsBackAsWritten) {
    LoadedRules loaded;
    loaded.rules = SomeRules();
    loaded.messages = {{Problem::DamagedRule, 4, RuleFault::None}, {Problem::DamagedFallback, -1, RuleFault::None}};
    const std::optional<LoadedRules> back = ParseRulesJson(RulesJson(loaded));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rules, loaded.rules);
    EXPECT_EQ(back->messages, loaded.messages);

    // The texts fail for different reasons: nothing at all, an array, no skipped list, a fallback
    // of 4, a fallback given as the text "2", a rule with profile 0, and an unknown problem name.
    for (const char* text : {"", "[]", "{\"rules\": [], \"fallback\": \"stay\"}",
                             "{\"rules\": [], \"fallback\": 4, \"skipped\": []}",
                             "{\"rules\": [], \"fallback\": \"2\", \"skipped\": []}",
                             "{\"rules\": [{\"app\": \"a\", \"exe\": \"\", \"title\": \"\", \"profile\": 0}], "
                             "\"fallback\": \"stay\", \"skipped\": []}",
                             "{\"rules\": [], \"fallback\": \"stay\", \"skipped\": [{\"problem\": \"x\", \"entry\": 1}]}"}) {
        EXPECT_FALSE(ParseRulesJson(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace tessel
