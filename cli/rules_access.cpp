/*
 * Chooses where the rules are read and edited: in the running program when the bus gives access to
 * it, else in the settings store. Callers use the RulesAccess interface and need not know which
 * one they got. Failed edits on the store become one printed line here, so callers just return
 * their exit code.
 */
#include "cli/rules_access.h"

#include "config/text_format.h"

namespace tessel::cli {

namespace {

// The rules in a settings store: the same edits the running program makes for its bus interface.
class StoredRules : public RulesAccess {
public:
    // Keeps references to both, so env and store must outlive the object.
    StoredRules(CommandEnv& env, SettingsStore& store) : env_(env), store_(store) {}

    std::optional<LoadedRules> List() override { return LoadRules(store_); }
    bool Add(const ProfileRule& rule) override { return Done(AddStoredRule(store_, rule)); }
    bool Remove(int number) override { return Done(RemoveStoredRule(store_, number), number); }
    bool SetFallback(const std::string& fallback) override { return Done(SetStoredFallback(store_, fallback)); }

private:
    // Turns an edit's result into true, or into false after printing the reason. Remove passes its
    // rule number so that the message can name it; the other edits leave it at 0. The number is
    // filled in just when the chosen text has one.
    bool Done(const RuleEditResult& result, int number = 0) {
        if (result.Ok()) return true;
        const RuleText text = RuleEditText(result, number);
        const std::string said = env_.texts.Text(text.key);
        Fail(env_, text.number ? FormatWithInteger(said, *text.number) : said);
        return false;
    }

    CommandEnv& env_;
    SettingsStore& store_;
};

}  // namespace

#ifndef TESSEL_CLI_BUS
// Built without QtDBus: there is no running program to ask.
std::unique_ptr<RulesAccess> OpenBusRules(CommandEnv&) { return nullptr; }
// Gives WatcherLine the same value as when Tessel is not running.
std::optional<WatcherState> RunningWatcher(CommandEnv&) { return std::nullopt; }
#endif

std::unique_ptr<RulesAccess> OpenStoredRules(CommandEnv& env, SettingsStore& store) {
    return std::make_unique<StoredRules>(env, store);
}

// A null from OpenBusRules is no error but leads on to the settings file; with --direct the bus is
// not tried at all.
std::unique_ptr<RulesAccess> OpenRulesAccess(CommandEnv& env) {
    if (env.useBus && !env.options.direct) {
        if (auto program = OpenBusRules(env)) return program;
    }
    if (env.settings == nullptr) {
        Fail(env, "The settings file is not known: neither $XDG_CONFIG_HOME nor $HOME names an absolute folder.");
        return nullptr;
    }
    return OpenStoredRules(env, *env.settings);
}

// A name wins over a note: the note is shown just when the name is empty.
std::string WatcherLine(const std::optional<WatcherState>& watcher) {
    if (!watcher) return "Window watcher: none: Tessel is not running\n";
    if (!watcher->name.empty()) return "Window watcher: " + watcher->name + "\n";
    if (watcher->note.empty()) return "Window watcher: none\n";
    return "Window watcher: none: " + watcher->note + "\n";
}

}  // namespace tessel::cli
