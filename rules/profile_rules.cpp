/*
 * Checks profile rules and picks the profile for a window. ProfileFor tries the rules in their
 * stored order and the first match wins, so a narrow rule must stand before a broad one for the
 * same application. Nothing is kept between calls.
 */
#include "rules/profile_rules.h"

#include <algorithm>

namespace tessel {

namespace {

// Only A to Z change, whatever the locale; other bytes, such as those of accented UTF-8 letters,
// must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return LowerAscii(x) == LowerAscii(y); }) != text.end();
}

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

RuleFault CheckRule(const ProfileRule& rule) {
    if (rule.app.empty()) return RuleFault::NoApp;
    for (const std::string* field : {&rule.app, &rule.executable, &rule.titleContains}) {
        // Length counts bytes, not characters, and is tested before the field's content.
        if (field->size() > kMaxRuleFieldLength) return RuleFault::FieldTooLong;
        if (HasControlCharacter(*field)) return RuleFault::ControlCharacter;
    }
    if (rule.profile < 0 || rule.profile >= kRuleProfileCount) return RuleFault::BadProfile;
    return RuleFault::None;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must agree first, because std::equal reads b for as long as a lasts.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool RuleMatches(const ProfileRule& rule, const WindowIdentity& window) {
    // An empty app would otherwise equal the empty class of a window that has none.
    if (rule.app.empty()) return false;
    const bool appMatches = EqualIgnoringCase(rule.app, window.appClass) || EqualIgnoringCase(rule.app, window.appInstance);
    if (!appMatches) return false;
    if (!rule.executable.empty() && !EqualIgnoringCase(rule.executable, window.executable)) return false;
    return rule.titleContains.empty() || ContainsIgnoringCase(window.title, rule.titleContains);
}

std::optional<int> ProfileFor(const ProfileRules& rules, const WindowIdentity& window) {
    if (window.ownWindow) return std::nullopt;
    for (const ProfileRule& rule : rules.rules) {
        if (RuleMatches(rule, window)) return rule.profile;
    }
    return rules.fallback;
}

}  // namespace tessel
