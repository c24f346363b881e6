// The per-application rules: an ordered list, each naming the on-board profile the keyboard takes while a window
// it matches has the focus, and what happens when none matches (a chosen profile, or the profile stays).
//
// Matching: a rule's app matches a window whose application id (WM_CLASS class, Wayland app id) or WM_CLASS
// instance equals it; its executable, when given, must equal the window's executable; its title text, when given,
// must occur in the window's title. All three compare without regard to ASCII letter case (a user who types
// "firefox" for the class "Firefox" means that window; programs differing only in letter case are not a real
// concern). An empty app never matches. The first rule that matches wins.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/window_identity.h"

namespace tessel {

// Profiles are 0..2 in the program and 1..3 wherever a user reads or types them.
inline constexpr int kRuleProfileCount = 3;
// Longest app, executable or title text a rule may hold, in bytes: far beyond any real class or title, and a
// bound for what the settings file and the session bus hand in.
inline constexpr std::size_t kMaxRuleFieldLength = 256;
// Most rules the list holds; more are refused when added and skipped when read.
inline constexpr std::size_t kMaxRuleCount = 100;
// The fallback that keeps the profile as it is when no rule matches, as stored and as typed (any case).
inline constexpr std::string_view kStayFallback = "stay";

struct ProfileRule {
    std::string app;            // application id: X11 class or instance, Wayland app id; required
    std::string executable;     // base name of the program; empty = any
    std::string titleContains;  // part of the title; empty = any
    int profile = 0;            // 0..2

    bool operator==(const ProfileRule&) const = default;
};

struct ProfileRules {
    std::vector<ProfileRule> rules;
    // The profile (0..2) taken when no rule matches; nullopt = the profile stays.
    std::optional<int> fallback;

    bool operator==(const ProfileRules&) const = default;
};

// Why a rule cannot be kept.
enum class RuleFault {
    None,
    NoApp,            // the app is empty
    FieldTooLong,     // a field is longer than kMaxRuleFieldLength
    ControlCharacter, // a field holds a character below 0x20 or 0x7F
    BadProfile,       // the profile is not 0..2
};

// The first fault of rule, or RuleFault::None.
RuleFault CheckRule(const ProfileRule& rule);

// True when rule matches window (see the file comment).
bool RuleMatches(const ProfileRule& rule, const WindowIdentity& window);
// Equal when ASCII letters are taken regardless of their case (how rules compare names).
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The profile of the first rule that matches window, else the fallback (nullopt = stay). A window of this
// program itself always gives nullopt.
std::optional<int> ProfileFor(const ProfileRules& rules, const WindowIdentity& window);

}  // namespace tessel
