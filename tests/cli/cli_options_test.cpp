#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace tessel::cli {
namespace {

TEST(ParseOptions, AcceptsEachCommandWithItsArguments) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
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
        {{"frobnicate"}, false},
        {{}, false},
        {{"--verbose", "info"}, false},
        {{"--help"}, true},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseOptions(c.args);
        EXPECT_EQ(r.options.has_value(), c.ok) << ::testing::PrintToString(c.args) << " " << r.error;
        if (!c.ok) {
            EXPECT_FALSE(r.error.empty());
        }
    }
    const ParseResult r = ParseOptions({"--simulate", "dump", "x.fwc", "--json"});
    ASSERT_TRUE(r.options);
    EXPECT_TRUE(r.options->simulate);
    EXPECT_TRUE(r.options->json);
    EXPECT_EQ(r.options->command, "dump");
    EXPECT_EQ(r.options->arguments, std::vector<std::string>{"x.fwc"});
}

TEST(HelpText, NamesEveryCommandAndEachCommandsUsage) {
    const std::string all = HelpText("");
    for (const char* c : {"info", "profile", "backup", "restore", "check", "dump"}) {
        EXPECT_NE(all.find(c), std::string::npos) << c;
    }
    EXPECT_NE(HelpText("restore").find("Usage: tesselctl [--simulate] restore FILE"), std::string::npos);
}

}  // namespace
}  // namespace tessel::cli
