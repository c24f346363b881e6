/*
 * Turns the command line into Options, or into help text or a usage error. The table kCommands
 * drives the work: ParseOptions registers a CLI11 subcommand for each row, with its options bound
 * to fields of one Parsed object, and then parses. Values that need no conversion land in Options
 * directly, while operands, light's numbers and the rule's profile wait in Parsed and are moved
 * over after a successful parse. The bindings are references, so Parsed must stay in place as long
 * as the CLI11 app is used.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "lighting/lighting_words.h"

namespace tessel::cli {

namespace {

constexpr int kExitUsageError = 2;
constexpr std::size_t kHelpColumn = 26;  // where the descriptions of options start in help texts

// Shared by the tool itself and the keyboard commands; rules and openrgb word their --direct
// differently, since there it is about the settings file.
constexpr const char* kDirectHelp =
    "talk to the keyboard directly, even while the Tessel program runs (which otherwise carries the command out)";

// AddOperands and MoveOperands both switch over these kinds, so a new kind needs a case in each:
// one to declare the operand, the other to hand its value on.
enum class Operands { None, OptionalProfile, OneFile, TwoSides, OnOffStatus };

struct CommandInfo {
    std::string_view name;
    Operands operands;
    // Also gives the command its own --simulate and --direct.
    bool usesKeyboard;  // takes --trace
    // Where this is set, -o is required, so the command cannot run without naming its output.
    bool writesFile;    // takes -o FILE
    bool takesJson;
    std::string_view operandHelp;  // what FILE (or A and B, or PROFILE) is
    std::string_view summary;
    std::string_view details;
};

// The size must follow the number of rows: too many rows do not compile, while too few leave an
// empty row that would still be registered as a command. The names light and rules are also
// compared as literals in AddCommand and ParseOptions, so renaming either row means changing those
// places as well.
constexpr std::array<CommandInfo, 12> kCommands{{
    {"info", Operands::None, true, false, true, "", "Show the keyboard: profiles, lighting, macro capacity",
     "Shows the keyboards present, the active profile, the macro capacity, the lighting effects the keyboard\n"
     "offers, and each profile's lighting and report rate; --json prints it as JSON."},
    {"profile", Operands::OptionalProfile, true, false, false, "1, 2 or 3: the profile to make active",
     "Show or switch the active on-board profile",
     "Shows the active on-board profile, or makes profile 1, 2 or 3 the active one (numbered as in the window)."},
    {"light", Operands::None, true, false, true, "", "Show or change a profile's lighting",
     "Shows the lighting of the active profile (or of --profile): effect, brightness, speed, direction, colours,\n"
     "key colour mode and report rate, in the window's numbers: profiles 1-3, brightness and speed as the\n"
     "window's sliders show them (0 at the slider's left end, 5 at its right), user modes by name or 1-4 in\n"
     "the order of the window's list, the report rate in Hz. --json prints it as JSON, which keeps the\n"
     "lighting record's own numbers (docs/tesselctl-light-schema.md). The options change the lighting on the\n"
     "keyboard at once, with the same writes as the window's lighting panel, then show the result. --mode makes\n"
     "a user mode the profile's key colour mode and sends its key colours from the per-user light-mode file."},
    {"backup", Operands::OneFile, true, false, false, "the configuration file to write (.fwc)",
     "Save the keyboard's configuration into a .fwc file",
     "Saves the keyboard's whole configuration (keys of all profiles and macros) into FILE (.fwc)."},
    {"restore", Operands::OneFile, true, false, false, "the configuration to send (.fwc or .json)",
     "Send a configuration file (.fwc or .json) to the keyboard",
     "Checks FILE (.fwc, or .json as export writes it), saves what the keyboard holds now into\n"
     "$XDG_STATE_HOME/tessel/before-restore.fwc (the one before that becomes before-restore.fwc.1), then sends\n"
     "the keys of all three profiles and the macros. The profile cache is updated when it exists. A file that\n"
     "fails the check changes nothing; a restore that stops part-way names the saved file to restore."},
    {"diff", Operands::TwoSides, true, false, false, "a configuration file (.fwc or .json), or keyboard",
     "Compare two configurations, key by key",
     "Compares A and B, each a file (.fwc or .json) or the word keyboard, and lists the keys and macros that\n"
     "differ, by key name and in words. Exit status: 0 equal, 1 different, 2 when a side cannot be read or\n"
     "the command is wrong."},
    {"check", Operands::OneFile, false, false, false, "the configuration file to check (.fwc or .json)",
     "Tell whether a file is a well-formed configuration file",
     "Tells whether FILE is a well-formed configuration file (.fwc), or a JSON file that import accepts: exit\n"
     "status 0 when it is, 1 with the reason when it is not."},
    {"dump", Operands::OneFile, false, false, true, "the configuration file to list (.fwc or .json)",
     "List a configuration file",
     "Lists a configuration file: its header, every assigned key of each profile with its function, and every\n"
     "macro with its steps. --json prints the same as JSON (schema in docs/tesselctl-dump-schema.md)."},
    {"export", Operands::OneFile, false, true, false, "the configuration file to read (.fwc)",
     "Write a .fwc configuration as JSON",
     "Writes the configuration in FILE (.fwc) to the -o file as JSON that can be read and edited (schema in\n"
     "docs/tesselctl-config-schema.md; -o - writes it to standard output). import gives back the same .fwc\n"
     "file byte for byte."},
    {"import", Operands::OneFile, false, true, false, "the JSON file to read",
     "Write a JSON configuration as a .fwc file",
     "Checks every field of FILE (JSON as export writes it) and writes the configuration to the -o file\n"
     "(.fwc). A faulty file is refused with one line naming the field and why, and nothing is written."},
    {"rules", Operands::None, false, false, true, "", "List or change the per-application profile rules",
     "Lists the rules by which the keyboard's profile follows the window in front: the first rule that matches\n"
     "the focused window gives its profile, else the fallback (a profile, or stay). 'rules add' appends a rule:\n"
     "--app is the window's application id (X11 WM_CLASS class or instance, Wayland app id), --exe and --title\n"
     "narrow it to a program and a part of the title (all without regard to letter case). 'rules remove N'\n"
     "removes rule N as listed; 'rules fallback N|stay' sets the fallback. While the Tessel program runs it\n"
     "makes the change and follows it at once; otherwise the settings file is changed. --json lists as JSON."},
    {"openrgb", Operands::OnOffStatus, false, false, false, "on, off or status",
     "Switch the OpenRGB SDK server on or off, or show it",
     "The Tessel program can serve the keyboard to OpenRGB as an SDK server on 127.0.0.1 (port 6743 unless the\n"
     "settings say otherwise); add it in OpenRGB's SDK Client tab. While the program runs it starts or stops\n"
     "listening at once; otherwise the settings file is changed and the program follows at its next start."},
}};

constexpr std::string_view kFooter =
    "While the Tessel program runs, it carries out the keyboard commands and rules; --direct talks to the keyboard\n"
    "itself (rules: changes the settings file).\n"
    "The environment variable TESSEL_PORTMUX names another request library to load.\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage (diff: 0 equal, 1 different, 2 trouble).\n"
    "Run 'tesselctl COMMAND --help' for the help of one command.";

// The limit of two digits keeps std::stoi within range for every text accepted here, so callers
// can convert without catching exceptions.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 2 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// --mode: a number names the mode by its place in the window's list, anything else by its name.
std::string ModeArgument(const std::string& text) {
    // CLI11 takes an empty string from a check as acceptance and other text as the error message.
    if (text.empty()) return "the user mode is 1..4 or a mode's name";
    // One character that is not a digit makes the text a name. Whether a mode of that name exists
    // is not looked up here.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return "";
    // For 123, IsNumber is false because of the length, so nothing is converted and the refusal
    // below names the text as given.
    if (IsNumber(text) && UserModeOfShown(std::stoi(text))) return "";
    return "the user mode is 1..4 (its place in the window's list) or a mode's name, not " + text;
}

// light's options that take a number (and --mode, a number or a name), kept until parsing tells which were given.
struct LightNumbers {
    // The zeros do not mean unset, because 0 is a valid brightness and speed. Whether a value was
    // given is asked of the option pointers below.
    int profile = 0, brightness = 0, speed = 0, preset = 0;
    std::string mode;
    // The CLI11 app owns these options, so the pointers may be used only while it lives;
    // MoveLightNumbers runs before ParseOptions returns for that reason.
    CLI::Option *profileOption = nullptr, *brightnessOption = nullptr, *speedOption = nullptr, *presetOption = nullptr,
                *modeOption = nullptr;
};

// Where the parsed values go before they become Options.
struct Parsed {
    Options options;
    LightNumbers light;
    // Bound by every command with a FILE operand and by openrgb for its ACTION. They can share it
    // because one parse accepts exactly one command.
    std::string file;
    std::string profile;
    std::string sideA;
    std::string sideB;
    int ruleProfile = 0;  // rules add --profile, as users number profiles
};

// Declares the positional arguments of one command. The empty type name keeps CLI11 from printing
// a type such as TEXT beside the operand in the help.
void AddOperands(CLI::App& command, const CommandInfo& info, Parsed& parsed) {
    const std::string help(info.operandHelp);
    switch (info.operands) {
        case Operands::None: break;
        // Taken as text without a range check. Left out, the string stays empty, which
        // MoveOperands reads as no operand.
        case Operands::OptionalProfile: command.add_option("PROFILE", parsed.profile, help)->type_name(""); break;
        case Operands::OneFile: command.add_option("FILE", parsed.file, help)->required()->type_name(""); break;
        case Operands::TwoSides:
            command.add_option("A", parsed.sideA, help)->required()->type_name("");
            command.add_option("B", parsed.sideB, help)->required()->type_name("");
            break;
        case Operands::OnOffStatus:
            // The check admits just these three words, in lower case, so later code gets one of
            // them in the first argument.
            command.add_option("ACTION", parsed.file, help)
                ->required()
                ->check(CLI::IsMember({"on", "off", "status"}))
                ->type_name("");
            // Added here because openrgb's row does not set usesKeyboard. CLI11 throws when an
            // option name is added twice to a command, so a row must not combine that flag with
            // OnOffStatus.
            command.add_flag("--direct", parsed.options.direct,
                             "change the settings file directly, even while the Tessel program runs");
            break;
    }
}

// Effect, direction and colour are bound straight into LightChanges. The numbers and the mode go
// to LightNumbers first and reach the changes through MoveLightNumbers.
void AddLightOptions(CLI::App& command, Parsed& parsed) {
    LightChanges& changes = parsed.options.light;
    LightNumbers& n = parsed.light;
    n.profileOption = command.add_option("--profile", n.profile, "the profile to show or change (1, 2 or 3)")
                          ->check(CLI::Range(1, kProfileCount))
                          ->type_name("N");
    // Neither the effect nor the colour further down is checked while parsing; both are passed on
    // as typed.
    command.add_option("--effect", changes.effect, "the effect: its number or its name")->type_name("EFFECT");
    n.brightnessOption =
        command.add_option("--brightness", n.brightness, "brightness 0..5")->check(CLI::Range(0, 5))->type_name("N");
    n.speedOption = command.add_option("--speed", n.speed, "speed 0..5 as the window's slider (5 at its right end)")
                        ->check(CLI::Range(0, 5))
                        ->type_name("N");
    // A transform, unlike a check, replaces the input with the listed spelling: LEFT is stored as
    // left, so later code can compare exactly.
    command.add_option("--direction", changes.direction, "left or right")
        ->transform(CLI::IsMember({"left", "right"}, CLI::ignore_case))
        ->type_name("SIDE");
    command.add_option("--colour,--color", changes.colour, "the effect's colour as RRGGBB (hexadecimal)")
        ->type_name("RRGGBB");
    n.presetOption =
        command.add_option("--preset", n.preset, "colour preset 1..8")->check(CLI::Range(1, 8))->type_name("N");
    n.modeOption = command
                       .add_option("--mode", n.mode,
                                   "user mode: 1..4 (its place in the window's list) or its name; make it the key "
                                   "colour mode")
                       ->check(ModeArgument)
                       ->type_name("MODE");
}

// The numbers given to light, as set or unset values.
void MoveLightNumbers(Parsed& parsed) {
    // Options that were not given stay unset in the changes, which keeps --brightness 0 apart from
    // no --brightness at all.
    LightChanges& changes = parsed.options.light;
    const LightNumbers& n = parsed.light;
    const auto take = [](const CLI::Option* option, int value) {
        return option != nullptr && option->count() > 0 ? std::optional<int>(value) : std::nullopt;
    };
    // Converts only a value that was given. The conversion may itself return nothing, but the
    // ranges checked during parsing are meant to match what it takes.
    const auto convert = [](std::optional<int> value, std::optional<int> (*into)(int)) {
        return value ? into(*value) : std::nullopt;
    };
    // The window's numbers become the lighting record's (the ranges were checked while parsing).
    changes.profile = convert(take(n.profileOption, n.profile), ProfileOfShown);
    changes.brightness = take(n.brightnessOption, n.brightness);
    changes.speed = convert(take(n.speedOption, n.speed), SpeedOfSlider);
    changes.preset = take(n.presetOption, n.preset);
    if (n.modeOption != nullptr && n.modeOption->count() > 0) {
        // ModeArgument has already refused empty text and digits that name no mode. So 3 becomes a
        // mode through UserModeOfShown, and text with any other character goes on as a name.
        if (IsNumber(n.mode)) changes.mode = UserModeOfShown(std::stoi(n.mode));
        else changes.modeName = n.mode;
    }
}

// rules add, remove and fallback: subcommands of rules, which lists the rules when none is given.
void AddRulesActions(CLI::App& command, Parsed& parsed) {
    // The texts and the rule number are bound straight into the request; only the profile takes
    // the way through ruleProfile, because its numbering changes.
    RulesRequest& r = parsed.options.rules;
    command.add_flag("--direct", parsed.options.direct,
                     "change the settings file directly, even while the Tessel program runs");
    // Zero actions are allowed, so plain rules is valid and leaves the action as it was; two
    // actions in one command are refused.
    command.require_subcommand(0, 1);
    CLI::App* add = command.add_subcommand("add", "Append a rule");
    // Lets options of the rules command follow the action, as in rules add --app x --profile 2
    // --direct.
    add->fallthrough();
    add->add_option("--app", r.rule.app, "the application id: WM_CLASS class or instance, or Wayland app id")
        ->required()
        ->type_name("ID");
    add->add_option("--exe", r.rule.executable, "only windows of this program (its file name)")->type_name("NAME");
    add->add_option("--title", r.rule.titleContains, "only windows whose title contains this")->type_name("TEXT");
    add->add_option("--profile", parsed.ruleProfile, "the profile to take (1, 2 or 3)")
        ->required()
        ->check(CLI::Range(1, kRuleProfileCount))
        ->type_name("N");
    CLI::App* remove = command.add_subcommand("remove", "Remove rule N as listed");
    remove->fallthrough();
    // Checks only that N is above zero. Whether the list has such a rule is not known while
    // parsing.
    remove->add_option("N", r.number, "the rule's number")->required()->check(CLI::PositiveNumber)->type_name("");
    CLI::App* fallback = command.add_subcommand("fallback", "The profile taken when no rule matches");
    fallback->fallthrough();
    // Bound as text since it may be a word; 1, 2, 3 and stay are named in the help but not
    // enforced here.
    fallback->add_option("PROFILE", r.fallback, "1, 2, 3, or stay")->required()->type_name("");
}

// Builds one subcommand from its table row. The options with a value of their own are bound to the
// shared Parsed, so only the chosen command's input fills it.
void AddCommand(CLI::App& app, const CommandInfo& info, Parsed& parsed) {
    CLI::App* command = app.add_subcommand(std::string(info.name), std::string(info.summary));
    command->fallthrough();  // --simulate may follow the command, as before
    command->footer(std::string(info.details) + "\n");
    AddOperands(*command, info, parsed);
    if (info.usesKeyboard) {
        // Writes the same field as the tool's own --simulate, so the flag works before or after
        // the command's name.
        command->add_flag("--simulate", parsed.options.simulate,
                          "use the simulated keyboard instead of the attached one");
        command->add_flag("--direct", parsed.options.direct, kDirectHelp);
        command
            ->add_option("--trace", parsed.options.trace,
                         "write each report sent to and received from the keyboard into FILE")
            ->type_name("FILE");
    }
    if (info.writesFile) command->add_option("-o,--output", parsed.options.output, "the file to write")->required();
    if (info.takesJson) command->add_flag("--json", parsed.options.json, "print JSON");
    if (info.name == "light") AddLightOptions(*command, parsed);
    if (info.name == "rules") AddRulesActions(*command, parsed);
}

// Hands the operands on in Options::arguments, in the order they are typed in the usage. It runs
// only after parsing succeeded, so required operands are present.
void MoveOperands(Parsed& parsed, const CommandInfo& info) {
    std::vector<std::string>& args = parsed.options.arguments;
    switch (info.operands) {
        case Operands::None: break;
        case Operands::OptionalProfile:
            // Adding nothing lets the command tell showing the active profile from switching it.
            if (!parsed.profile.empty()) args.push_back(parsed.profile);
            break;
        case Operands::OneFile: args.push_back(parsed.file); break;
        case Operands::TwoSides: args = {parsed.sideA, parsed.sideB}; break;
        case Operands::OnOffStatus: args.push_back(parsed.file); break;
    }
}

bool IsCommandName(const std::string& name) {
    return std::any_of(kCommands.begin(), kCommands.end(), [&](const CommandInfo& c) { return c.name == name; });
}

// The wrong usage in one line.
std::string UsageError(const CLI::App& app, const std::vector<std::string>& args, const CLI::ParseError& e) {
    // With no command recognised, the first word that is neither an option nor a command is
    // blamed: tesselctl blink gives unknown command blink. When there is no such word, as with no
    // arguments at all, CLI11's own message is used.
    if (app.get_subcommands().empty()) {
        for (const std::string& arg : args) {
            if (!arg.empty() && arg[0] != '-' && !IsCommandName(arg)) return "unknown command " + arg;
        }
    }
    return e.what();
}

// The help that shows the right usage: of the command given, else of the tool.
std::string HelpCommand(const CLI::App& app) {
    // CLI11 notes a command before it parses that command's options, so light --speed 9 points to
    // tesselctl light --help. An error inside rules add points to the help of rules, the outermost
    // command.
    const auto parsed = app.get_subcommands();
    return parsed.empty() ? "tesselctl --help" : "tesselctl " + parsed[0]->get_name() + " --help";
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    // Declared before the app, so it is destroyed after it and the bound references stay valid
    // throughout.
    Parsed parsed;
    CLI::App app("Configures the Tessel keyboard from the command line.", "tesselctl");
    // Subcommands take over their parent's formatter, so this width holds in their help too.
    app.get_formatter()->column_width(kHelpColumn);
    // Exactly one command is required, which is why at(0) after a successful parse finds one.
    app.require_subcommand(1);
    app.add_flag("--simulate", parsed.options.simulate, "use the simulated keyboard instead of the attached one");
    app.add_flag("--direct", parsed.options.direct, kDirectHelp);
    app.footer(std::string(kFooter) + "\n");
    for (const CommandInfo& info : kCommands) AddCommand(app, info, parsed);

    // CLI11 takes the arguments last to first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    ParseResult result;
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // This handler must stand before the one for ParseError, which is a base class of
        // CallForHelp; otherwise a request for help would end as wrong usage. app.help() gives the
        // text of the command named, if there is one.
        result.out = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = kExitUsageError;
        result.error = UsageError(app, args, e);
        result.helpCommand = HelpCommand(app);
        return result;
    }
    // From here on the parse has succeeded, and what waits in Parsed is moved into its options
    // before they are copied to the result.
    const std::string name = app.get_subcommands().at(0)->get_name();
    for (const CommandInfo& info : kCommands) {
        if (info.name == name) MoveOperands(parsed, info);
    }
    if (name == "light") MoveLightNumbers(parsed);
    if (name == "rules") {
        const auto actions = app.get_subcommands().at(0)->get_subcommands();
        // With no action given, the request keeps its initial action.
        if (!actions.empty()) parsed.options.rules.action = actions.front()->get_name();
        // Users count profiles from 1 and the rule counts from 0, so --profile 3 is stored as 2.
        // For actions other than add the field becomes -1, as ruleProfile is still 0.
        parsed.options.rules.rule.profile = parsed.ruleProfile - 1;
    }
    parsed.options.command = name;
    result.options = parsed.options;
    return result;
}

}  // namespace tessel::cli
