// tesselctl rules: lists the per-application rules, or adds, removes one or sets the fallback, through the
// running program or on the settings file (rules_access.h); the listing reads the same either way.
#include <ostream>

#include "cli/commands.h"
#include "cli/rules_access.h"
#include "config/text_format.h"

namespace tessel::cli {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string RulesText(const ProfileRules& rules) {
    std::string text;
    if (rules.rules.empty()) text += "No rules.\n";
    int number = 1;
    for (const ProfileRule& rule : rules.rules) {
        text += std::to_string(number++) + ". app " + Quoted(rule.app);
        if (!rule.executable.empty()) text += ", program " + Quoted(rule.executable);
        if (!rule.titleContains.empty()) text += ", title containing " + Quoted(rule.titleContains);
        text += ": profile " + std::to_string(rule.profile + 1) + "\n";
    }
    text += rules.fallback ? "Otherwise: profile " + std::to_string(*rules.fallback + 1) + "\n"
                           : std::string("Otherwise: the profile stays\n");
    return text;
}

// The entries of the settings file that were skipped, one warning line each.
void WarnSkipped(CommandEnv& env, const LoadedRules& loaded) {
    for (const RulesMessage& message : loaded.messages) {
        const RuleText text = RulesMessageText(message);
        const std::string said = env.texts.Text(text.key);
        env.err << "tesselctl: " << (text.number ? FormatWithInteger(said, *text.number) : said) << '\n';
    }
}

}  // namespace

int RunRules(CommandEnv& env) {
    const RulesRequest& request = env.options.rules;
    if (request.action == "fallback" && !ParseFallback(request.fallback)) {
        env.err << "tesselctl: the fallback is 1, 2, 3 or stay, not " << request.fallback << '\n';
        return kExitUsage;
    }
    const auto rules = OpenRulesAccess(env);
    if (!rules) return kExitFailed;
    if (request.action == "add") {
        if (!rules->Add(request.rule)) return kExitFailed;
    } else if (request.action == "remove") {
        if (!rules->Remove(request.number)) return kExitFailed;
    } else if (request.action == "fallback") {
        if (!rules->SetFallback(request.fallback)) return kExitFailed;
    }
    const std::optional<LoadedRules> listed = rules->List();
    if (!listed) return kExitFailed;
    WarnSkipped(env, *listed);
    env.out << (env.options.json ? RulesJson(*listed) + "\n" : RulesText(listed->rules));
    return kExitDone;
}

}  // namespace tessel::cli
