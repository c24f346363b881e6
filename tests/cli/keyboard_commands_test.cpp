// tesselctl's keyboard commands run in process against the simulated keyboard, whose requests can be inspected
// and whose replies can be made to fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "device/command_set.h"
#include "portmux/sim/sim_portmux.h"

namespace tessel::cli {
namespace {

namespace fs = std::filesystem;

// Each text is its key, so a test sees which text a command looked up.
class KeyNameTexts : public TextSource {
public:
    std::string Lookup(TextSection, std::string_view key) const override { return "text of " + std::string(key); }
};

struct CommandRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

class KeyboardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("keyboard-commands-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        portmux_.Reset();
        std::lock_guard lock(Keyboard().Lock());
        Keyboard().Faults().latency = std::chrono::microseconds(0);
        // Profile 0 has A remapped to Q, so a backup of it differs from the factory state.
        Keyboard().Memory().keyBlocks[61 * 3 + 2] = 0x14;
    }
    void TearDown() override { portmux_.Reset(); }

    sim::SimKeyboard& Keyboard() { return portmux_.Keyboard(); }

    void FailMatrixReads() {
        std::lock_guard lock(Keyboard().Lock());
        Keyboard().Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadDefaultMatrix);
    }

    // The command byte of every request the keyboard received since the last call.
    std::set<uint8_t> TakeCommandsReceived() {
        portmux_.Drain();
        std::lock_guard lock(Keyboard().Lock());
        std::set<uint8_t> commands;
        for (const Report& r : Keyboard().Received()) commands.insert(r[kReportCommandOffset]);
        Keyboard().Received().clear();
        return commands;
    }

    CommandRun Run(int (*command)(CommandEnv&), const std::string& name, std::vector<std::string> arguments) {
        Options options;
        options.command = name;
        options.arguments = std::move(arguments);
        std::ostringstream out, err;
        ConsolePrompt prompt(err);
        const RequestLibrary library = sim::SimPortmux::InProcessTable();
        CommandEnv env{options, prompt, texts_, out, err, &library};
        const int exitCode = command(env);
        return {exitCode, out.str(), err.str()};
    }

    sim::SimPortmux& portmux_ = sim::SimPortmux::Instance();
    KeyNameTexts texts_;
    fs::path dir_;
};

TEST_F(KeyboardCommands, UnreadDefaultMatrixStopsBackupAndRestoreBeforeAnythingIsSentOrMade) {
    const std::string backup = (dir_ / "backup.fwc").string();
    ASSERT_EQ(Run(RunBackup, "backup", {backup}).exitCode, kExitDone);
    const std::string backupBytes = ReadText(backup);
    sim::SimMemory memory;
    {
        std::lock_guard lock(Keyboard().Lock());
        memory = Keyboard().Memory() = sim::FactoryMemory();
    }
    FailMatrixReads();
    TakeCommandsReceived();
    const std::set<std::string> filesBefore = FilesIn(dir_);

    struct Case {
        const char* name;
        int (*command)(CommandEnv&);
        std::string file;
    };
    const Case cases[] = {
        {"restore", RunRestore, backup},
        {"backup", RunBackup, (dir_ / "new.fwc").string()},
        {"backup", RunBackup, backup},  // over an existing backup
    };
    // Only the arrival's two reads reach the keyboard; no update bracket, key block or macro area.
    const std::set<uint8_t> arrivalReads{static_cast<uint8_t>(CommandCode::ReadDefaultMatrix),
                                         static_cast<uint8_t>(CommandCode::ReadSettings)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.file);
        const CommandRun run = Run(c.command, c.name, {c.file});
        EXPECT_EQ(run.exitCode, kExitFailed);
        EXPECT_EQ(run.err, "tesselctl: text of MAIN_DEFAULT_MATRIX_NEEDED\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(TakeCommandsReceived(), arrivalReads);
        std::lock_guard lock(Keyboard().Lock());
        EXPECT_EQ(Keyboard().Memory(), memory);
    }
    EXPECT_EQ(FilesIn(dir_), filesBefore);
    EXPECT_EQ(ReadText(backup), backupBytes);
}

TEST_F(KeyboardCommands, InfoAndProfileNeedNoDefaultMatrix) {
    FailMatrixReads();
    const CommandRun info = Run(RunInfo, "info", {});
    EXPECT_EQ(info.exitCode, kExitDone) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find("Active profile: 0"), std::string::npos) << info.out;

    const CommandRun profile = Run(RunProfile, "profile", {"2"});
    EXPECT_EQ(profile.exitCode, kExitDone) << profile.err;
    EXPECT_EQ(profile.err, "");
    EXPECT_EQ(profile.out, "Active profile: 2\n");
    std::lock_guard lock(Keyboard().Lock());
    EXPECT_EQ(Keyboard().Memory().settings[kSettingsActiveProfile], 2);
}

}  // namespace
}  // namespace tessel::cli
