// Feeds arbitrary bytes as the settings file to the rules' reader. Reading never fails as a whole: every rule it
// keeps passes the rule check, the fallback is a profile or none, and each message names an entry the count
// could include. What was read, saved again, reads back the same without a message. The same bytes as one
// stored rule and as a listing from the bus must be refused or give rules that pass the check.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_settings_store.h"
#include "base/memory_settings_store.h"
#include "fuzz/scratch_file.h"
#include "rules/rule_edits.h"
#include "rules/rules_store.h"

namespace {

using tessel::fuzz::Check;

bool Usable(const tessel::ProfileRules& rules) {
    if (rules.rules.size() > tessel::kMaxRuleCount) return false;
    for (const tessel::ProfileRule& rule : rules.rules) {
        if (tessel::CheckRule(rule) != tessel::RuleFault::None) return false;
    }
    return !rules.fallback || (*rules.fallback >= 0 && *rules.fallback < tessel::kRuleProfileCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = tessel::fuzz::WriteScratchFile("settings.ini", data, size);
    const tessel::LoadedRules loaded = tessel::LoadRules(tessel::FileSettingsStore(path));
    Check(Usable(loaded.rules));
    for (const tessel::RulesMessage& message : loaded.messages) {
        Check(message.entry >= -1 && message.entry < static_cast<int>(tessel::kMaxRuleCount));
    }

    tessel::MemorySettingsStore saved;
    Check(tessel::SaveRules(saved, loaded.rules));
    const tessel::LoadedRules again = tessel::LoadRules(saved);
    Check(again.rules == loaded.rules && again.messages.empty());

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tessel::RuleFault fault = tessel::RuleFault::None;
    const std::optional<tessel::ProfileRule> rule = tessel::ParseRule(text, &fault);
    Check(!rule || tessel::CheckRule(*rule) == tessel::RuleFault::None);
    Check(!rule || fault == tessel::RuleFault::None);
    const std::optional<tessel::LoadedRules> listed = tessel::ParseRulesJson(text);
    Check(!listed || Usable(listed->rules));
    return 0;
}
