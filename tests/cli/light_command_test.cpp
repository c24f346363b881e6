// tesselctl light run in process against the simulated keyboard: what it shows, and that each change writes
// exactly the bytes of the shared lighting change table (the window's lighting panel is held to the same rows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/commands.h"
#include "cli/light_report.h"
#include "portmux/sim/sim_portmux.h"
#include "tests/support/fakes.h"
#include "tests/support/lighting_changes.h"
#include "tests/support/temp_folder.h"

namespace tessel::cli {
namespace {

// What one Run leaves behind. writes holds only what LightingWritesOf picks out of the bytes the
// simulated keyboard received.
struct LightRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<test::WrittenBytes> writes;
};

// The simulated keyboard is one object for the whole process, so SetUp and TearDown both reset it.
// XDG_DATA_HOME points into the temporary folder while a test runs, which keeps the user's own
// light-mode files out of the results.
class LightCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The per-user folder exists without light-mode files, so every user mode reads as never painted.
        std::filesystem::create_directories(folder_.Path() / "data" / "Morvane");
        // Copied into a string before setenv, because the pointer from getenv may no longer be
        // valid afterwards. The optional tells a variable that was unset from one that was set but
        // empty, and TearDown restores either state.
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old != nullptr) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", (folder_.Path() / "data").c_str(), 1);
        portmux_.Reset();
        std::lock_guard lock(portmux_.Keyboard().Lock());
        // Set after Reset, as in FreshKeyboard, so that commands do not wait for a simulated
        // delay.
        portmux_.Keyboard().Faults().latency = std::chrono::microseconds(0);
    }
    void TearDown() override {
        portmux_.Reset();
        if (oldDataHome_)
            setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // Takes the arguments after the word light, parses them as a command line and hands the result
    // to RunLight. Arguments that ParseOptions refuses fail the test here, so cases for the parser
    // call ParseOptions directly instead.
    LightRun Run(std::vector<std::string> arguments) {
        Options options;
        options.command = "light";
        const ParseResult parsed = ParseOptions([&] {
            std::vector<std::string> args{"light"};
            args.insert(args.end(), arguments.begin(), arguments.end());
            return args;
        }());
        EXPECT_TRUE(parsed.options.has_value()) << parsed.error;
        if (parsed.options) options = *parsed.options;
        std::ostringstream out, err;
        ConsolePrompt prompt(err);
        // Must outlive RunLight, since env holds only a pointer to it.
        const RequestLibrary library = sim::SimPortmux::InProcessTable();
        CommandEnv env{options, prompt, texts_, out, err, &library, nullptr, {}};
        LightRun run;
        run.exitCode = RunLight(env);
        // Drained before the received bytes are read and compared.
        portmux_.Drain();
        run.out = out.str();
        run.err = err.str();
        std::lock_guard lock(portmux_.Keyboard().Lock());
        run.writes = test::LightingWritesOf(portmux_.Keyboard().Received());
        return run;
    }

    // Back to the factory keyboard and a per-user folder without light-mode files.
    void FreshKeyboard() {
        // Reset brings the keyboard back, and emptying the folder drops any mode names a test
        // wrote there. Call it before writing such a file, and between runs whose writes are
        // compared.
        portmux_.Reset();
        std::lock_guard lock(portmux_.Keyboard().Lock());
        portmux_.Keyboard().Faults().latency = std::chrono::microseconds(0);
        std::filesystem::remove_all(folder_.Path() / "data" / "Morvane");
        std::filesystem::create_directories(folder_.Path() / "data" / "Morvane");
    }

    test::TempFolder folder_;
    std::optional<std::string> oldDataHome_;
    sim::SimPortmux& portmux_ = sim::SimPortmux::Instance();
    // The keys are the window's effect numbers and a label. Speed has no entry on purpose: the
    // test of the shown text expects its English label.
    test::TableTexts texts_{{{"1", "Spectrum cycle"}, {"6", "Wave (reverse)"}, {"Light", "Luminosité"}}};
};

TEST_F(LightCommand, EveryChangeWritesTheBytesOfTheSharedTable) {
    // Each row starts from a fresh keyboard, so its bytes do not depend on the row before. EXPECT
    // lets the remaining rows run after a failure, and the name tells which one failed.
    for (const test::LightingChange& change : test::LightingChanges()) {
        FreshKeyboard();
        const LightRun run = Run(change.cliArguments);
        EXPECT_EQ(run.exitCode, kExitDone) << change.name << ": " << run.err;
        EXPECT_EQ(run.writes, change.writes) << change.name;
    }
}

TEST_F(LightCommand, ShowsTheActiveProfileWithLabelsAndNamesOfTheLanguage) {
    {
        // The inner block gives the lock back before Run, which takes it again to read the writes.
        std::lock_guard lock(portmux_.Keyboard().Lock());
        portmux_.Keyboard().Memory().settings[kSettingsActiveProfile] = 1;
        // Each profile's record takes 42 bytes, so 42 is the start of profile index 1, and the
        // byte after it is the brightness shown below as 4.
        portmux_.Keyboard().Memory().lighting[42 + 1] = 4;
    }
    const LightRun run = Run({});
    EXPECT_EQ(run.exitCode, kExitDone) << run.err;
    // The window's numbers: profile index 1 is profile 2, the keyboard's speed 3 stands at slider position 2,
    // report rate index 3 is 125 Hz, and a user mode without a name is named by its place in the list.
    EXPECT_NE(run.out.find("profile 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 Spectrum cycle"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Luminosité: 4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Speed: 2\n"), std::string::npos) << run.out;  // English when the file lacks the label
    EXPECT_NE(run.out.find("Direction: right\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Key color mode: Mode 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Report rate: 125 Hz\n"), std::string::npos) << run.out;
    // Without a change option the command only reads.
    EXPECT_TRUE(run.writes.empty());
}

TEST_F(LightCommand, JsonShowsTheResultOfTheChanges) {
    // The effect is found by its translated name in any case, and the colour may be typed in lower
    // case.
    const LightRun run = Run({"--profile", "3", "--effect", "wave (REVERSE)", "--colour", "#00ff80", "--json"});
    ASSERT_EQ(run.exitCode, kExitDone) << run.err;
    EXPECT_NE(run.out.find(R"("profile": 2)"), std::string::npos) << run.out;
    // The delimiter j is needed because the expected text itself contains a bracket followed by a
    // quote, which would end a plain raw string.
    EXPECT_NE(run.out.find(R"j("number": 6, "code": 2, "name": "Wave (reverse)")j"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(R"("direction": "left")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(R"("rgb": "#00FF80", "multicolour": false)"), std::string::npos) << run.out;
    // Profile 3 is index 2, so its record starts at 2 × 42 = 84. The first byte written there is
    // the effect's code 2, not its list number 6.
    EXPECT_EQ(run.writes.front(), test::LightingBytes(84, {2}));
}

// The JSON carries everything the text shows: the text made from the JSON is the text printed.
TEST_F(LightCommand, JsonCarriesWhatTheTextShows) {
    {
        std::lock_guard lock(portmux_.Keyboard().Lock());
        portmux_.Keyboard().Memory().lighting[42 + kLightDirection] = 7;  // neither left nor right
        portmux_.Keyboard().Memory().lighting[42 + kLightSecond + 3] = 1;
    }
    // The first run sets the speed and the second only shows. No reset stands between them, so
    // both describe the same state.
    const LightRun text = Run({"--profile", "2", "--speed", "2"});
    const LightRun json = Run({"--profile", "2", "--json"});
    ASSERT_EQ(text.exitCode, kExitDone) << text.err;
    ASSERT_EQ(json.exitCode, kExitDone) << json.err;
    const std::optional<LightingStatus> status = LightingStatusFromJson(json.out);
    ASSERT_TRUE(status.has_value()) << json.out;
    EXPECT_EQ(LightingText(*status, texts_), text.out);
    EXPECT_EQ(LightingJson(*status, texts_), json.out);
}

TEST_F(LightCommand, RefusedInputSendsNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    // These pass ParseOptions and are refused by RunLight. Where a valid brightness stands beside
    // the bad value, the empty writes prove that everything is checked before the first byte is
    // sent.
    const Case cases[] = {
        {"an effect the keyboard does not list", {"--effect", "8", "--brightness", "1"}, kExitFailed},
        {"an effect name of no effect", {"--effect", "Sparkles"}, kExitFailed},
        {"a colour of five digits", {"--brightness", "1", "--colour", "12345"}, kExitUsage},
        {"a colour that is not hexadecimal", {"--colour", "GG0000"}, kExitUsage},
    };
    for (const Case& c : cases) {
        FreshKeyboard();
        const LightRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(run.writes.empty()) << c.name;
        EXPECT_FALSE(run.err.empty()) << c.name;
    }
    // These are refused by the parser already. Modes 0 and 5 lie just outside the four user modes,
    // profiles 0 and 4 just outside the three profiles.
    for (const auto& args : std::vector<std::vector<std::string>>{{"light", "--brightness", "6"},
                                                                  {"light", "--direction", "up"},
                                                                  {"light", "--mode", "0"},
                                                                  {"light", "--mode", "5"},
                                                                  {"light", "--profile", "0"},
                                                                  {"light", "--profile", "4"},
                                                                  {"light", "--speed", "6"},
                                                                  {"light", "--preset", "0"}})
        EXPECT_FALSE(ParseOptions(args).options.has_value()) << ::testing::PrintToString(args);
}

// A user mode is named as the window's list shows it: its stored name, or "Mode N" when it has none.
TEST_F(LightCommand, AUserModeIsChosenByItsNameInAnyCase) {
    const std::vector<test::WrittenBytes> byNumber = Run({"--mode", "3"}).writes;
    // Without this, two runs that both wrote nothing would count as equal.
    ASSERT_FALSE(byNumber.empty());
    FreshKeyboard();
    EXPECT_EQ(Run({"--mode", "MODE 3"}).writes, byNumber);

    FreshKeyboard();
    // The file counts modes from 0, so key 2 names mode 3, and choosing gaming must write the same
    // bytes as choosing 3.
    test::WriteText(folder_.Path() / "data" / "Morvane" / "UserDengColor_0.userd", "[MODENAME]\n2=Gaming\n");
    const LightRun named = Run({"--mode", "gaming"});
    EXPECT_EQ(named.exitCode, kExitDone) << named.err;
    EXPECT_EQ(named.writes, byNumber);
    EXPECT_NE(named.out.find("Key color mode: Gaming\n"), std::string::npos) << named.out;

    FreshKeyboard();
    // FreshKeyboard has removed the file with Gaming in it, so the message lists four unnamed
    // modes. The brightness is valid but must not be written either.
    const LightRun unknown = Run({"--mode", "Sparkles", "--brightness", "1"});
    EXPECT_EQ(unknown.exitCode, kExitFailed);
    EXPECT_TRUE(unknown.writes.empty());
    EXPECT_NE(unknown.err.find("no user mode Sparkles; its modes are Mode 1, Mode 2, Mode 3, Mode 4."), std::string::npos)
        << unknown.err;
}

TEST_F(LightCommand, AKeyboardThatRefusesWritesIsReported) {
    {
        std::lock_guard lock(portmux_.Keyboard().Lock());
        // Makes the simulated keyboard fail the write itself, so the error comes after parsing and
        // must name the setting that was being changed.
        portmux_.Keyboard().Faults().failCommand = static_cast<uint8_t>(CommandCode::WriteLighting);
    }
    const LightRun run = Run({"--brightness", "1"});
    EXPECT_EQ(run.exitCode, kExitFailed);
    EXPECT_NE(run.err.find("brightness"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tessel::cli
