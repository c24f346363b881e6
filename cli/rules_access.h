// The per-application rules as tesselctl's rules command and info use them: through the running Tessel program
// over its session-bus interface org.tessel.Tessel1.Rules, so that it follows the change at once, or on the
// settings file itself when the program does not run (or --direct is given). Each operation that fails has
// printed one line saying why.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "rules/rule_edits.h"

namespace tessel::cli {

class RulesAccess {
public:
    virtual ~RulesAccess() = default;
    virtual std::optional<LoadedRules> List() = 0;
    virtual bool Add(const ProfileRule& rule) = 0;
    virtual bool Remove(int number) = 0;              // 1-based, as listed
    virtual bool SetFallback(const std::string& fallback) = 0;  // "1".."3" or "stay"
};

// The running program when it owns its bus name (and env allows the bus and --direct was not given), else the
// settings file (env.settings). nullptr after one line saying why neither can be had.
std::unique_ptr<RulesAccess> OpenRulesAccess(CommandEnv& env);
// The rules on a settings store (the file, or a test's store).
std::unique_ptr<RulesAccess> OpenStoredRules(CommandEnv& env, SettingsStore& store);
// The running program's rules; nullptr when no program owns the bus name (nothing printed).
std::unique_ptr<RulesAccess> OpenBusRules(CommandEnv& env);

// The focused-window watcher as the running program names it.
struct WatcherState {
    std::string name;  // empty when none works
    std::string note;  // then: why, or what to do
};
// nullopt when no program runs (or env does not allow the bus).
std::optional<WatcherState> RunningWatcher(CommandEnv& env);
// The line info prints: "Window watcher: x11", "Window watcher: none (why)", or that Tessel is not running.
std::string WatcherLine(const std::optional<WatcherState>& watcher);

}  // namespace tessel::cli
