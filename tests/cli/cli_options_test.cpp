/*
 * Feeds argument lists to ParseOptions and checks the three ways it ends: options for a command to
 * run, a one-line error with exit code 2, or help text with exit code 0. Errors and help both
 * leave the options empty, so the exit code tells them apart. Tables pair argument lists with
 * outcomes, and further tests follow operands and option values into the fields the commands read.
 * The tests create none of the files they name; the names are just text here.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace tessel::cli {
namespace {

TEST(ParseOptions, AcceptsEachCommandWithItsOperandsAndRefusesWrongUsage) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // The rows fix the operand counts, such as none or one for profile and exactly two for diff,
    // and which options suit which command: --json goes with dump but not with check. Options may
    // stand before or after the command. The value of --trace follows as the next argument or
    // after an equals sign, and leaving it out is an error.
    const Case cases[] = {
        {{"info"}, true},
        {{"--simulate", "info"}, true},
        {{"info", "--simulate"}, true},
        {{"profile"}, true},
        {{"profile", "1"}, true},
        {{"profile", "1", "2"}, false},
        {{"backup"}, false},
        {{"backup", "a.fwc"}, true},
        {{"dump", "a.fwc", "--json"}, true},
        {{"check", "a.fwc", "--json"}, false},
        {{"diff", "a.fwc", "keyboard"}, true},
        {{"diff", "a.fwc"}, false},
        {{"diff", "a", "b", "c"}, false},
        {{"export", "a.fwc"}, false},  // -o is required
        {{"export", "a.fwc", "-o", "a.json"}, true},
        {{"import", "a.json", "--output", "a.fwc"}, true},
        {{"info", "--trace", "t.txt"}, true},
        {{"restore", "a.json", "--trace=t.txt"}, true},
        {{"check", "a.fwc", "--trace", "t.txt"}, false},  // only keyboard commands trace
        {{"info", "--trace"}, false},
        {{"frobnicate"}, false},
        {{}, false},
        {{"--verbose", "info"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_EQ(r.options.has_value(), c.ok) << ::testing::PrintToString(c.args) << " " << r.error;
        if (!c.ok) {
            EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(c.args);
            EXPECT_FALSE(r.error.empty()) << ::testing::PrintToString(c.args);
            EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
        }
    }
}

TEST(ParseOptions, OperandsAndOptionsReachTheCommand) {
    ParseResult r = ParseOptions({"--simulate", "dump", "x.fwc", "--json"});
    // An assertion that ends the test, since the lines below dereference the optional.
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->simulate);
    EXPECT_TRUE(r.options->json);
    EXPECT_EQ(r.options->command, "dump");
    EXPECT_EQ(r.options->arguments, std::vector<std::string>{"x.fwc"});

    // The operands keep their order, and "keyboard" passes through as plain text. The value of
    // --trace must not count as a third operand, which diff would refuse.
    r = ParseOptions({"diff", "keyboard", "b.json", "--trace", "t.txt"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->arguments, (std::vector<std::string>{"keyboard", "b.json"}));
    EXPECT_EQ(r.options->trace, "t.txt");

    r = ParseOptions({"import", "a.json", "-o", "a.fwc"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->output, "a.fwc");
    EXPECT_TRUE(r.options->trace.empty());

    // Without a number the list is empty, so code that reads the first argument has to check for
    // it.
    r = ParseOptions({"profile"});
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->arguments.empty());
}

// light takes the window's numbers and hands on the lighting record's: profiles 1-3 are 0-2, the speed slider's
// position p is the keyboard's speed 5 - p, user modes 1-4 of the window's list are 0-3.
TEST(ParseOptions, LightTakesTheWindowsNumbersAndGivesTheRecords) {
    // An empty optional or string means that the option was not given. That keeps "not given"
    // apart from 0, which is a real value: --profile 1 becomes 0.
    struct Case {
        std::vector<std::string> args;
        std::optional<int> profile, speed, mode;
        std::string direction{};
        std::string modeName{};
    };
    // For the speed, 2 becomes 5 - 2 = 3 and the two ends swap. Directions come out in lower case.
    // A mode that is a number fills mode, and other text, even "Mode 2", fills modeName. Fields
    // that a row leaves empty must stay empty.
    const Case cases[] = {
        {{"--profile", "1"}, 0, {}, {}, ""},
        {{"--profile", "3"}, 2, {}, {}, ""},
        {{"--speed", "0"}, {}, 5, {}, ""},
        {{"--speed", "5"}, {}, 0, {}, ""},
        {{"--speed", "2"}, {}, 3, {}, ""},
        {{"--mode", "1"}, {}, {}, 0, ""},
        {{"--mode", "4"}, {}, {}, 3, ""},
        {{"--direction", "LEFT"}, {}, {}, {}, "left"},
        {{"--direction", "Right"}, {}, {}, {}, "right"},
        {{"--mode", "Ember"}, {}, {}, {}, "", "Ember"},  // looked up among the profile's modes when it runs
        {{"--mode", "Mode 2"}, {}, {}, {}, "", "Mode 2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"light"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParseResult r = ParseOptions(args);
        ASSERT_TRUE(r.options) << ::testing::PrintToString(args) << ": " << r.error;
        const LightChanges& light = r.options->light;
        EXPECT_EQ(light.profile, c.profile) << ::testing::PrintToString(args);
        EXPECT_EQ(light.speed, c.speed) << ::testing::PrintToString(args);
        EXPECT_EQ(light.mode, c.mode) << ::testing::PrintToString(args);
        EXPECT_EQ(light.direction, c.direction) << ::testing::PrintToString(args);
        EXPECT_EQ(light.modeName, c.modeName) << ::testing::PrintToString(args);
    }
    // Profiles and modes count from 1, so 0 is refused. "12" shows that digits are judged as a
    // mode number and do not fall back to a name when out of range.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"light", "--profile", "0"},
             {"light", "--mode", "0"},
             {"light", "--mode", "12"},
             {"light", "--speed", "-1"},
             {"profile", "1", "2"}}) {
        const ParseResult r = ParseOptions(args);
        EXPECT_FALSE(r.options) << ::testing::PrintToString(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
    }
    const ParseResult help = ParseOptions({"light", "--help"});
    for (const char* m : {"profiles 1-3", "user modes by name or 1-4", "in Hz", "(1, 2 or 3)"})
        EXPECT_NE(help.out.find(m), std::string::npos) << m << ":\n" << help.out;
}

TEST(ParseOptions, HelpOfTheToolAndOfEachCommand) {
    const ParseResult all = ParseOptions({"--help"});
    EXPECT_FALSE(all.options);
    EXPECT_EQ(all.exitCode, 0);
    for (const char* c : {"info", "profile", "backup", "restore", "diff", "check", "dump", "export", "import"}) {
        EXPECT_NE(all.out.find(c), std::string::npos) << c;
    }
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    // The export and diff rows lack operands these commands need, yet give exit code 0 and not 2:
    // a request for help wins over the usage checks.
    const Case cases[] = {
        {{"restore", "--help"}, {"tesselctl restore", "FILE", "--trace", "before-restore.fwc"}},
        {{"export", "-h"}, {"tesselctl export", "-o", "byte for byte"}},
        {{"--simulate", "diff", "--help"}, {"tesselctl diff", "keyboard", "0 equal, 1 different"}},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_FALSE(r.options);
        EXPECT_EQ(r.exitCode, 0);
        for (const std::string& m : c.mentions) {
            EXPECT_NE(r.out.find(m), std::string::npos) << ::testing::PrintToString(c.args) << " lacks " << m << ":\n"
                                                        << r.out;
        }
        // No row asks about dump, so its usage text here would mean that more than the chosen
        // command's help was printed.
        EXPECT_EQ(r.out.find("tesselctl dump"), std::string::npos) << "another command's help: " << r.out;
    }
}

}  // namespace
}  // namespace tessel::cli
