// tesselctl as a user runs it, against the simulated keyboard library, with its state file and the per-user
// folders in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "config/macro_area.h"
#include "config/utf16_text.h"
#include "abi/keyboard_identity.h"
#include "device/keyboard_lock.h"
#include "portmux/sim/sim_keyboard.h"
#include "tests/cli/tool_run.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ReadText;
using test::WriteBytes;

using test::ToolRun;

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The tool runs as a separate process, so a test prepares the keyboard by writing sim.state before
// a run and inspects it by reading that file afterwards. Each test has its own temporary folder,
// so tests do not see each other's state.
class Tesselctl : public ::testing::Test {
protected:
    // The environment of a run: its own simulated keyboard state, per-user folders and private runtime folder.
    std::string Environment(const std::string& simState = "sim.state") {
        fs::create_directories(RuntimeFolder());
        fs::permissions(RuntimeFolder(), fs::perms::owner_all, fs::perm_options::replace);
        // The -u options drop what the developer's own session may have set, so a run cannot pick
        // up that library or session bus. The result is an unfinished env command: callers append
        // more NAME=value words and then the program, and for a repeated name the last value wins.
        return "env -u TESSEL_PORTMUX -u DBUS_SESSION_BUS_ADDRESS TESSEL_SIM_STATE=" + (dir_ / simState).string() +
               " XDG_DATA_HOME=" + (dir_ / "data").string() + " XDG_CONFIG_HOME=" + (dir_ / "config").string() +
               " XDG_STATE_HOME=" + (dir_ / "state").string() + " XDG_RUNTIME_DIR=" + RuntimeFolder().string();
    }
    fs::path RuntimeFolder() const { return dir_ / "run"; }

    // Relative file names in args resolve in the temporary folder because of the cd. Both output
    // files are overwritten by the next run, so their text is copied into the result before
    // returning.
    ToolRun Run(const std::string& args, const std::string& extraEnv = {}) {
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = "cd " + dir_.string() + " && " + Environment() + " " + extraEnv + " " +
                                    TESSELCTL_PATH + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status with the exit code packed inside it, so it cannot be
        // compared with 1 or 2 directly.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        return run;
    }

    // A keyboard whose profile 0 has A remapped to Q and G1 playing the first of two macros.
    void SeedKeyboard() {
        sim::SimMemory memory = sim::FactoryMemory();
        // An entry takes three bytes, so A's starts at 61 * 3 = 183 and G1's at 74 * 3 = 222. For
        // A only byte 185 changes; the other two keep their factory values.
        const std::size_t a = 61 * 3, g1 = 74 * 3;
        memory.keyBlocks[a + 2] = 0x14;  // A sends Q
        memory.keyBlocks[g1] = 5;        // G1 plays macro 0
        memory.keyBlocks[g1 + 1] = 1;
        memory.keyBlocks[g1 + 2] = 0;
        std::vector<MacroRecord> macros(2);
        for (int i = 0; i < 2; ++i) {
            MacroRecord& m = macros[static_cast<std::size_t>(i)];
            m.macroId = static_cast<uint16_t>(i + 1);
            m.playCount = static_cast<uint8_t>(i + 2);
            SetMacroName(m, Utf8ToUtf16(i == 0 ? "Hello" : "Copy"));
            m.stepCount = 2;
            m.steps[0] = {15, 0x1E, kActionPress};
            m.steps[1] = {20, 0x1E, kActionRelease};
        }
        const MacroAreaSize size = MacroAreaSizes(macros);
        // A fatal assertion leaves only this function, not the test that called it. After a failed
        // build such a test goes on without a sim.state, because the write comes last.
        ASSERT_TRUE(BuildMacroArea(macros, std::span(memory.macroArea).first(size.withNames), true));
        WriteBytes(dir_ / "sim.state", sim::SerializeMemory(memory));
    }

    // Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. An
    // unreadable state is reported and replaced by default memory, so the caller can carry on.
    sim::SimMemory KeyboardMemory() {
        auto memory = sim::DeserializeMemory(ReadBytes(dir_ / "sim.state"));
        EXPECT_TRUE(memory.has_value());
        return memory.value_or(sim::SimMemory{});
    }

    test::TempFolder folder_;
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // reference is bound through folder_.
    const fs::path& dir_ = folder_.Path();
};

TEST_F(Tesselctl, BackupRestoreBackupKeepsKeysAndMacros) {
    SeedKeyboard();
    const sim::SimMemory before = KeyboardMemory();
    ToolRun run = Run("--simulate backup a.fwc");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(fs::file_size(dir_ / "a.fwc"), 32832u);  // two macros follow the image

    // Wipe the keyboard's keys and macros, then restore.
    sim::SimMemory wiped = sim::FactoryMemory();
    // Without this wipe the comparisons below would pass even if restore sent nothing, since the
    // keyboard would still hold the seeded data.
    WriteBytes(dir_ / "sim.state", sim::SerializeMemory(wiped));
    run = Run("--simulate restore a.fwc");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const sim::SimMemory after = KeyboardMemory();
    EXPECT_EQ(after.keyBlocks, before.keyBlocks);
    EXPECT_EQ(after.macroArea, before.macroArea);

    run = Run("--simulate backup b.fwc");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir_ / "a.fwc"), ReadBytes(dir_ / "b.fwc"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "Morvane" / "$Profile0")) << "restore created a cache file";
}

TEST_F(Tesselctl, DumpListsAssignedKeysAndMacros) {
    SeedKeyboard();
    ASSERT_EQ(Run("--simulate backup a.fwc").exitCode, 0);
    ToolRun run = Run("dump a.fwc --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"schema\": \"tessel-dump\""), std::string::npos);
    EXPECT_NE(run.out.find("\"macroCount\": 2"), std::string::npos);
    EXPECT_NE(run.out.find("\"kind\": \"macro\""), std::string::npos);
    EXPECT_NE(run.out.find("\"name\": \"Hello\""), std::string::npos);
    EXPECT_NE(run.out.find("\"playCount\": 3"), std::string::npos);
    EXPECT_NE(run.out.find("\"record\": 30"), std::string::npos);  // A's record, remapped
    run = Run("dump a.fwc");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Macro 2 \"Copy\""), std::string::npos);
}

TEST_F(Tesselctl, DamagedFilesFailWithOneLine) {
    SeedKeyboard();
    ASSERT_EQ(Run("--simulate backup a.fwc").exitCode, 0);
    const std::vector<uint8_t> good = ReadBytes(dir_ / "a.fwc");
    std::vector<std::vector<uint8_t>> damaged;
    // The lengths sit at the edges of the parts: nothing, one byte short of the 32-byte header,
    // one byte short of the 32 832-byte image, the image without the macros its header announces,
    // a cut inside the macros, and the file less its last byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{31}, std::size_t{32831}, std::size_t{32832},
                            good.size() / 2 + 7, good.size() - 1}) {
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    for (std::size_t at : {std::size_t{0}, std::size_t{14}, std::size_t{30}, std::size_t{31}}) {
        std::vector<uint8_t> corrupt = good;
        // XOR with a non-zero value changes the byte whatever it held. At 14 the macro count of 2
        // becomes 0x58, so the header claims 88 macros; at 31 the checksum alone is wrong.
        corrupt[at] ^= 0x5A;
        damaged.push_back(corrupt);
    }
    int n = 0;
    for (const auto& bytes : damaged) {
        const std::string name = "bad" + std::to_string(n++) + ".fwc";
        WriteBytes(dir_ / name, bytes);
        for (const std::string command : {"check ", "dump ", "dump --json "}) {
            const ToolRun run = Run(command + name);
            EXPECT_EQ(run.exitCode, 1) << command << name << ": " << run.err;
            EXPECT_EQ(LineCount(run.err), 1) << command << name << ": " << run.err;
            EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        }
    }
    const ToolRun missing = Run("check nothing-here.fwc");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "tesselctl: nothing-here.fwc does not exist.\n");
}

TEST_F(Tesselctl, RefusedRestoreChangesNothingOnTheKeyboard) {
    SeedKeyboard();
    const sim::SimMemory before = KeyboardMemory();
    // The 100 bytes are more than a header needs but far fewer than an image, and 0x46 is the
    // value a real header starts with.
    WriteBytes(dir_ / "short.fwc", std::vector<uint8_t>(100, 0x46));
    const ToolRun run = Run("--simulate restore short.fwc");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(KeyboardMemory(), before);
}

TEST_F(Tesselctl, UnusableLibraryEndsWithOneLineNamingIt) {
    // Without --simulate the tool uses the library named by the variable. Environment's -u does
    // not undo this, because env applies its assignments after its -u options.
    const ToolRun run = Run("info", std::string("TESSEL_PORTMUX=") + TESSEL_BROKEN_LIBRARY);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(TESSEL_BROKEN_LIBRARY), std::string::npos) << run.err;
    const ToolRun missing = Run("info", "TESSEL_PORTMUX=/nowhere/libportmux.so");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nowhere/libportmux.so"), std::string::npos);
}

TEST_F(Tesselctl, ProfileIsShownAndSet) {
    ToolRun run = Run("--simulate profile 3");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Active profile: 3\n");
    // The command counts profiles from 1 and the settings byte from 0, so profile 3 is stored as
    // 2. Nothing was seeded, so the run itself has to create sim.state.
    EXPECT_EQ(KeyboardMemory().settings[10], 2);
    // 0 and 4 lie just outside the range, and 1x catches a parser that stops at the first
    // character that is not a digit.
    for (const char* wrong : {"--simulate profile 0", "--simulate profile 4", "--simulate profile 1x"}) {
        run = Run(wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong;
        EXPECT_NE(run.err.find("the profile is 1, 2 or 3"), std::string::npos) << run.err;
    }
    run = Run("--simulate info");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Active profile: 3"), std::string::npos);
    EXPECT_NE(run.out.find("Macro capacity: 8192 bytes"), std::string::npos);
}

TEST_F(Tesselctl, ExportEditImportRestoreAndDiffFromTheCommandLine) {
    SeedKeyboard();
    ASSERT_EQ(Run("--simulate backup a.fwc").exitCode, 0);
    ToolRun run = Run("export a.fwc -o a.json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Wrote a.json\n");
    run = Run("import a.json -o b.fwc");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir_ / "a.fwc"), ReadBytes(dir_ / "b.fwc"));

    // A person edits the JSON: A sends W instead of Q.
    std::string json = ReadText(dir_ / "a.json");
    // The edit is a plain search and replace, so this text must match the exporter's spacing and
    // member order exactly. The assertion below stops the test before replace gets npos, which
    // would throw.
    const std::string remap = R"j({ "key": "A", "kind": "key", "sends": "Q" })j";
    const std::size_t at = json.find(remap);
    ASSERT_NE(at, std::string::npos) << json;
    json.replace(at, remap.size(), R"j({ "key": "A", "kind": "key", "sends": "W" })j");
    test::WriteText(dir_ / "c.json", json);
    EXPECT_EQ(Run("check c.json").out, "c.json: a well-formed configuration file\n");
    run = Run("--simulate restore c.json --trace t.txt");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string trace = ReadText(dir_ / "t.txt");
    EXPECT_NE(trace.find("tesselctl trace of: tesselctl --simulate restore c.json --trace t.txt"), std::string::npos);
    EXPECT_NE(trace.find("  sent      WriteKeyBlock (0x08), length 56, address 0x0200, accepted: 04 "),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("  received  WriteKeyBlock (0x08), status 0x00 (done): 04 "), std::string::npos);

    // diff answers through its exit code: 0 for no differences, 1 for differences and 2 when it
    // could not compare. That is why a missing file gives 2 here but 1 with check.
    run = Run("--simulate diff keyboard a.fwc");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "Profile 1, A: sends W in keyboard; sends Q in a.fwc\n");

    // The copy restore made first puts the keyboard back.
    run = Run("--simulate restore " + (dir_ / "state" / "tessel" / "before-restore.fwc").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = Run("--simulate diff keyboard a.fwc");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");

    EXPECT_EQ(Run("--simulate diff a.fwc").exitCode, 2);
    run = Run("diff a.fwc nothing.json");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tesselctl: nothing.json does not exist.\n");
}

TEST_F(Tesselctl, FaultyJsonIsRefusedWithOneLineAndNothingIsWrittenOrSent) {
    SeedKeyboard();
    const sim::SimMemory before = KeyboardMemory();
    test::WriteText(dir_ / "bad.json", R"j({ "schema": "tessel-config", "version": 1,
        "blocks": [ { "keys": [ { "key": "Fn9", "kind": "disabled" } ] } ] })j");
    // Three bytes cannot pass for an image, so an import that wrote to out.fwc before refusing the
    // JSON would show.
    const std::vector<uint8_t> existing{1, 2, 3};
    WriteBytes(dir_ / "out.fwc", existing);
    for (const std::string command : {"import bad.json -o out.fwc", "import bad.json -o new.fwc",
                                      "--simulate restore bad.json", "check bad.json", "dump bad.json"}) {
        const ToolRun run = Run(command);
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, "tesselctl: bad.json: blocks[0].keys[0].key: \"Fn9\" is not a key name\n") << command;
    }
    EXPECT_EQ(ReadBytes(dir_ / "out.fwc"), existing);
    EXPECT_FALSE(fs::exists(dir_ / "new.fwc"));
    EXPECT_EQ(KeyboardMemory(), before);
    EXPECT_FALSE(fs::exists(dir_ / "state" / "tessel")) << "a refused restore made a copy of the keyboard";
}

// The first and last time stamps of the reports and replies in a trace file (its first line names the command).
std::pair<std::string, std::string> TraceSpan(const fs::path& trace) {
    std::istringstream lines(ReadText(trace));
    std::string line, first, last;
    std::getline(lines, line);
    // The parts are 10 for the date, 1 for the space, 8 for the time, 1 for the point and 6
    // digits. With a fixed width and the largest unit first, stamps can be compared as plain
    // strings.
    constexpr std::size_t kStampLength = 26;  // 2024-05-01 12:34:56.123456
    while (std::getline(lines, line)) {
        if (line.size() < kStampLength) continue;
        if (first.empty()) first = line.substr(0, kStampLength);
        last = line.substr(0, kStampLength);
    }
    return {first, last};
}

// Two restores started together take turns at the keyboard: each one's exchanges, from its first report to its
// last reply, lie wholly before or wholly after the other's.
TEST_F(Tesselctl, TwoProgramsAtOnceNeverInterleaveTheirExchanges) {
    SeedKeyboard();
    ASSERT_EQ(Run("--simulate backup a.fwc").exitCode, 0);
    // Each program gets its own keyboard state and state folder, so neither disturbs the other's
    // files. They share the runtime folder, and with it the keyboard lock that has to keep their
    // exchanges apart.
    fs::copy_file(dir_ / "sim.state", dir_ / "sim2.state");
    // Runs one restore in a background subshell. Its exit code goes to a file because a plain wait
    // returns 0 whatever the jobs returned, so the assertion on std::system cannot see a failed
    // restore.
    const auto start = [&](const std::string& name, const std::string& simState) {
        return "(" + Environment(simState) + " XDG_STATE_HOME=" + (dir_ / ("state-" + name)).string() + " " +
               TESSELCTL_PATH + " --simulate restore a.fwc --trace " + name + ".trace >" + name + ".out 2>&1; echo $? >" +
               name + ".rc) &";
    };
    // The semicolon after cd matters: with && the ampersand would put the cd into the background
    // along with the first restore, and the second would start in the wrong folder.
    const std::string command = "cd " + dir_.string() + "; " + start("one", "sim.state") + " " +
                                start("two", "sim2.state") + " wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(dir_ / "one.rc"), "0\n") << ReadText(dir_ / "one.out");
    EXPECT_EQ(ReadText(dir_ / "two.rc"), "0\n") << ReadText(dir_ / "two.out");
    const auto one = TraceSpan(dir_ / "one.trace");
    const auto two = TraceSpan(dir_ / "two.trace");
    ASSERT_FALSE(one.first.empty());
    ASSERT_FALSE(two.first.empty());
    // With one at 10 to 12 and two at 13 to 15, 12 < 13 holds and the test passes. With one at 10
    // to 14, neither 14 < 13 nor 15 < 10 holds, so the overlap fails.
    EXPECT_TRUE(one.second < two.first || two.second < one.first)
        << "one " << one.first << " .. " << one.second << ", two " << two.first << " .. " << two.second;
}

// A program that keeps the keyboard past the wait's bound is named, and nothing is sent.
TEST_F(Tesselctl, AProgramThatCannotGetTheKeyboardInTimeNamesItsHolder) {
    SeedKeyboard();
    const std::string before = ReadText(dir_ / "sim.state");
    Environment();  // makes the runtime folder
    // The test process takes the lock itself, under the path the tool works out from the same
    // runtime folder and keyboard ids, so the message must give this process's own id.
    KeyboardLock holder(KeyboardLockPath(RuntimeFolder(), kVendorId, kProductId), "tessel");
    ASSERT_TRUE(holder.Acquire()) << holder.Error();
    const ToolRun run = Run("--simulate profile 2");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tesselctl: The keyboard is in use by tessel (pid " + std::to_string(getpid()) +
                           "). Try again once it has finished.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadText(dir_ / "sim.state"), before);

    holder.Release();
    EXPECT_EQ(Run("--simulate profile 2").exitCode, 0);
}

TEST_F(Tesselctl, OpenRgbIsSwitchedOnTheSettingsFileWhenNoProgramRuns) {
    // No settings file exists yet, so this shows the defaults. The later commands are new
    // processes and learn the state from the file.
    ToolRun run = Run("openrgb status");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("OpenRGB server: off, 127.0.0.1:6743"), std::string::npos) << run.out;
    run = Run("openrgb on");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("OpenRGB server: on, 127.0.0.1:6743"), std::string::npos) << run.out;
    EXPECT_NE(ReadText(dir_ / "config" / "Morvane" / "settings.ini").find("OpenRgbServer=dword:00000001"),
              std::string::npos);
    run = Run("openrgb off");
    EXPECT_NE(run.out.find("OpenRGB server: off"), std::string::npos) << run.out;
    run = Run("openrgb sometimes");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(LineCount(run.err), 2) << run.err;
}

}  // namespace
}  // namespace tessel
