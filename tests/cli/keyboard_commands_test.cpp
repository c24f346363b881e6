// tesselctl's keyboard commands run in process against the simulated keyboard, whose requests can be inspected
// and whose replies can be made to fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "cli/light_report.h"
#include "device/report_trace.h"
#include "cli/restore_safety.h"
#include "cli/rules_access.h"
#include "config/macro_area.h"
#include "config/utf16_text.h"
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

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists names at the top level of the folder: a new subfolder shows up, but changes inside one do
// not.
std::set<std::string> FilesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Makes the keyboard misbehave from the moment one report reaches it: the first with this command and address.
class FaultAtReport : public ReportObserver {
public:
    FaultAtReport(CommandCode command, uint16_t address, std::function<void()> fault)
        : command_(static_cast<uint8_t>(command)), address_(address), fault_(std::move(fault)) {}
    void ReportSent(std::span<const uint8_t, kReportSize> report, int) override {
        // Both the command byte and the address have to match, so a fault can be aimed at one
        // block of a transfer that sends several under the same command.
        if (fault_ && report[kReportCommandOffset] == command_ && ReportAddress(report) == address_) {
            fault_();
            // Dropping the function makes the fault strike once; the test of fault_ above then
            // skips later matches, where calling an empty function would throw.
            fault_ = nullptr;
        }
    }
    void ReplyTaken(uint8_t, std::span<const uint8_t>) override {}
    void ReplyMissed(uint8_t, std::chrono::milliseconds) override {}

private:
    uint8_t command_;
    uint16_t address_;
    std::function<void()> fault_;
};

// Runs commands in process against one simulated keyboard shared by the whole process. A test sets
// up the keyboard's memory or faults under its lock, calls Run, and then looks at the output, the
// requests received and the memory. Since the keyboard outlives each test, SetUp and TearDown both
// reset it.
class KeyboardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of different tests apart. An old folder is removed
        // first, because TearDown leaves the files in place.
        dir_ = fs::path(::testing::TempDir()) /
               ("keyboard-commands-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Comes before the settings below, which a reset would undo.
        portmux_.Reset();
        std::lock_guard lock(Keyboard().Lock());
        Keyboard().Faults().latency = std::chrono::microseconds(0);
        // Profile 0 has A remapped to Q, so a backup of it differs from the factory state.
        Keyboard().Memory().keyBlocks[61 * 3 + 2] = 0x14;
    }
    void TearDown() override { portmux_.Reset(); }

    sim::SimKeyboard& Keyboard() { return portmux_.Keyboard(); }

    // The fault stays on for later runs in the same test, as ForgetEarlierSessions carries faults
    // over its reset.
    void FailMatrixReads() {
        std::lock_guard lock(Keyboard().Lock());
        Keyboard().Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadDefaultMatrix);
    }

    // The command byte of every request the keyboard received since the last call.
    std::set<uint8_t> TakeCommandsReceived() {
        // Requests still under way are let through first; otherwise they would be missing here and
        // turn up in the next call. The set shows which commands came, not how often or in what
        // order.
        portmux_.Drain();
        std::lock_guard lock(Keyboard().Lock());
        std::set<uint8_t> commands;
        for (const Report& r : Keyboard().Received()) commands.insert(r[kReportCommandOffset]);
        Keyboard().Received().clear();
        return commands;
    }

    // Calls the command function directly, with string streams in place of the console, and
    // returns its exit code and both texts. Prompts go to the error stream, so they appear in err.
    // The keyboard's memory and faults carry over from one Run to the next, so a test can chain
    // commands.
    CommandRun Run(int (*command)(CommandEnv&), const std::string& name, std::vector<std::string> arguments,
                   ReportObserver* observer = nullptr, bool json = false) {
        Options options;
        options.command = name;
        options.json = json;
        options.arguments = std::move(arguments);
        ForgetEarlierSessions();
        std::ostringstream out, err;
        ConsolePrompt prompt(err);
        const RequestLibrary library = sim::SimPortmux::InProcessTable();
        // The environment points at locals of this call, so a command must not keep it after
        // returning.
        CommandEnv env{options, prompt, texts_, out, err, &library, observer, StateFolder()};
        const int exitCode = command(env);
        return {exitCode, out.str(), err.str()};
    }

    // A session leaves its reads registered when it ends (the tool runs one per process); a later session in this
    // process would get each reply once more for every earlier one, so they are forgotten, the keyboard's memory
    // and faults kept.
    void ForgetEarlierSessions() {
        sim::SimMemory memory;
        sim::SimFaults faults;
        {
            // Copies memory and faults out in a scope of its own, so the lock is free again before
            // the reset; they are put back under a new lock afterwards.
            std::lock_guard lock(Keyboard().Lock());
            memory = Keyboard().Memory();
            faults = Keyboard().Faults();
        }
        portmux_.Reset();
        std::lock_guard lock(Keyboard().Lock());
        Keyboard().Memory() = memory;
        Keyboard().Faults() = faults;
    }

    fs::path StateFolder() const { return dir_ / "state"; }

    // Gives the keyboard these macros, of two steps each.
    void SeedMacros(const std::vector<std::string>& names) {
        std::vector<MacroRecord> macros(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Ids start at 1: the first name gets id 1, the second id 2.
            macros[i].macroId = static_cast<uint16_t>(i + 1);
            SetMacroName(macros[i], Utf8ToUtf16(names[i]));
            macros[i].stepCount = 2;
            macros[i].steps[0] = {20, 0x1E, kActionPress};
            macros[i].steps[1] = {0, 0x1E, kActionRelease};
        }
        std::lock_guard lock(Keyboard().Lock());
        const MacroAreaSize size = MacroAreaSizes(macros);
        // Fills just the first withNames bytes of the area and leaves the rest as it was. A failed
        // assertion here returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(BuildMacroArea(macros, std::span(Keyboard().Memory().macroArea).first(size.withNames), true));
    }

    // Returns a copy, so a test can hold the state from before a command and compare it with the
    // state after.
    sim::SimMemory Memory() {
        std::lock_guard lock(Keyboard().Lock());
        return Keyboard().Memory();
    }

    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before a command opens it.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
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
        // The backup has A sending Q and factory memory does not, so a restore that went through
        // in spite of the unread matrix would change the memory. Without this step it would write
        // back what was already there and go unnoticed.
        memory = Keyboard().Memory() = sim::FactoryMemory();
    }
    FailMatrixReads();
    // Empties the log of the backup made above, so the first case counts its own requests alone.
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
    // No new.fwc and no state folder may have appeared, and the backup named as the target of the
    // third case must keep its bytes.
    EXPECT_EQ(FilesIn(dir_), filesBefore);
    EXPECT_EQ(ReadText(backup), backupBytes);
}

TEST_F(KeyboardCommands, InfoAndProfileNeedNoDefaultMatrix) {
    FailMatrixReads();
    const CommandRun info = Run(RunInfo, "info", {});
    EXPECT_EQ(info.exitCode, kExitDone) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find("Active profile: 1\n"), std::string::npos) << info.out;

    // Profiles are numbered as in the window: profile 3 is the record's profile 2.
    const CommandRun profile = Run(RunProfile, "profile", {"3"});
    EXPECT_EQ(profile.exitCode, kExitDone) << profile.err;
    EXPECT_EQ(profile.err, "");
    EXPECT_EQ(profile.out, "Active profile: 3\n");
    // The printed number could be a mere echo of the argument, so the keyboard's own settings are
    // checked as well.
    std::lock_guard lock(Keyboard().Lock());
    EXPECT_EQ(Keyboard().Memory().settings[kSettingsActiveProfile], 2);
}

// info --json carries everything info shows: the text made from the JSON is the text printed.
TEST_F(KeyboardCommands, InfoJsonCarriesWhatInfoShows) {
    {
        std::lock_guard lock(Keyboard().Lock());
        // The changed fields lie in the settings and in two lighting records. The records follow
        // one another, one for each profile, so 2 * kLightingRecordSize is where the third
        // profile's begins.
        Keyboard().Memory().settings[kSettingsActiveProfile] = 2;
        Keyboard().Memory().lighting[2 * kLightingRecordSize + kLightDirection] = 0xFF;
        Keyboard().Memory().lighting[kLightMulticolour] = 1;
    }
    const CommandRun text = Run(RunInfo, "info", {});
    const CommandRun json = Run(RunInfo, "info", {}, nullptr, true);
    ASSERT_EQ(text.exitCode, kExitDone) << text.err;
    ASSERT_EQ(json.exitCode, kExitDone) << json.err;
    const std::optional<KeyboardStatus> status = KeyboardStatusFromJson(json.out);
    ASSERT_TRUE(status.has_value()) << json.out;
    EXPECT_EQ(status->activeProfile, 2);
    EXPECT_EQ(status->deviceCount, 1);
    EXPECT_FALSE(status->effects.empty());
    // Text built from the parsed JSON must equal the text printed by the other run, so a shown
    // field that the JSON lacked would make them differ. The next check turns the parsed status
    // into JSON again and expects the same bytes.
    EXPECT_EQ(InfoText(*status, texts_) + WatcherLine(std::nullopt), text.out) << "no program runs here";
    EXPECT_EQ(InfoJson(*status, texts_), json.out);
}

TEST_F(KeyboardCommands, DiffOfTheKeyboardAgainstItsBackupIsEmptyUntilAKeyIsRemapped) {
    const std::string backup = (dir_ / "backup.fwc").string();
    ASSERT_EQ(Run(RunBackup, "backup", {backup}).exitCode, kExitDone);
    CommandRun run = Run(RunDiff, "diff", {"keyboard", backup});
    EXPECT_EQ(run.exitCode, kExitDone) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    {
        std::lock_guard lock(Keyboard().Lock());
        // Each profile's block starts one stride after the last, and A has the same offset within
        // it. 0x1A is the HID code of W.
        Keyboard().Memory().keyBlocks[kKeyBlockStride + 61 * 3 + 2] = 0x1A;  // profile 1: A sends W
    }
    run = Run(RunDiff, "diff", {backup, "keyboard"});
    EXPECT_EQ(run.exitCode, kExitDifferent) << run.err;
    // The keyboard's profile 1 is shown as Profile 2, and the two sides appear in the order of the
    // operands.
    EXPECT_EQ(run.out, "Profile 2, A: does its default function in " + backup + "; sends W in keyboard\n");

    run = Run(RunDiff, "diff", {backup, (dir_ / "missing.fwc").string()});
    // A file that cannot be read has an exit code of its own, so a script can tell it from a real
    // difference.
    EXPECT_EQ(run.exitCode, kExitTrouble);
    EXPECT_EQ(run.out, "");
}

// A configuration unlike the keyboard's in all three profiles and the macros.
constexpr const char* kOtherConfiguration = R"j({ "schema": "tessel-config", "version": 1,
  "blocks": [ { "keys": [ { "key": "B", "kind": "key", "sends": "C" } ] },
              { "keys": [ { "key": "C", "kind": "key", "sends": "D" } ] },
              { "keys": [ { "key": "D", "kind": "key", "sends": "E" } ] } ],
  "macros": [ { "id": 1, "name": "M", "steps": [ { "key": "A", "action": "press" } ] } ] })j";

TEST_F(KeyboardCommands, RestoreThatStopsPartWayNamesTheCopyThatPutsTheKeyboardBack) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"the keyboard stops answering",
         [this] {
             std::lock_guard lock(Keyboard().Lock());
             Keyboard().Faults().dropReplies = 1000;
         },
         [this] {
             std::lock_guard lock(Keyboard().Lock());
             Keyboard().Faults().dropReplies = 0;
         }},
        {"the keyboard is unplugged", [this] { portmux_.SetPlugged(false); }, [this] { portmux_.SetPlugged(true); }},
    };
    const std::string target = Write("other.json", kOtherConfiguration);
    const fs::path copy = StateFolder() / kBeforeRestoreFile;
    SeedMacros({"Hello", "Copy"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without copies from the one before; an old copy would otherwise be
        // moved aside and blur the check of the earlier copy at the end.
        fs::remove_all(StateFolder());
        const sim::SimMemory before = Memory();
        // The fault strikes when the last profile's key block starts to go out: macros and two profiles are sent.
        FaultAtReport fault(CommandCode::WriteKeyBlock, 2 * kKeyBlockStride, c.fault);
        CommandRun run = Run(RunRestore, "restore", {target}, &fault);
        EXPECT_EQ(run.exitCode, kExitFailed);
        EXPECT_NE(run.err.find("did not complete"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("'tesselctl restore " + copy.string() + "' puts it back"), std::string::npos) << run.err;
        c.mend();
        portmux_.Drain();
        // Guards the test itself: had the fault struck before any key block was written, putting
        // the keyboard back would prove nothing.
        EXPECT_NE(Memory().keyBlocks, before.keyBlocks) << "the restore stopped before it changed anything";
        const std::string firstCopy = ReadText(copy);

        // The file restored from is also the place where this second run keeps its own copy of the
        // keyboard. Its content therefore has to be read before it is replaced, or the run would
        // restore the half-changed state.
        run = Run(RunRestore, "restore", {copy.string()});
        ASSERT_EQ(run.exitCode, kExitDone) << run.err;
        EXPECT_EQ(Memory().keyBlocks, before.keyBlocks);
        // The macros read back are those from before (the area's unused tail may keep bytes of the failed send).
        const std::string again = (dir_ / "again.fwc").string();
        ASSERT_EQ(Run(RunBackup, "backup", {again}).exitCode, kExitDone);
        EXPECT_EQ(ReadText(again), firstCopy);
        // Restoring the copy kept it: the copy taken before this second restore replaced it, and it became .1.
        EXPECT_EQ(ReadText(copy.string() + kEarlierCopySuffix), firstCopy);
    }
}

TEST_F(KeyboardCommands, RestoreSendsNothingWhenTheKeyboardsConfigurationCannotBeKeptFirst) {
    const std::string target = Write("other.json", kOtherConfiguration);
    // Write puts this file at the very path StateFolder() returns, so no folder can be made there
    // and the copy cannot be kept.
    Write("state", "a file where the state folder should be");
    const sim::SimMemory before = Memory();
    TakeCommandsReceived();
    const CommandRun run = Run(RunRestore, "restore", {target});
    EXPECT_EQ(run.exitCode, kExitFailed);
    EXPECT_NE(run.err.find("before the restore, so nothing was sent"), std::string::npos) << run.err;
    const std::set<uint8_t> arrivalReads{static_cast<uint8_t>(CommandCode::ReadDefaultMatrix),
                                         static_cast<uint8_t>(CommandCode::ReadSettings)};
    // Just the two reads of the arrival: the restore gives up before it even reads the key blocks
    // and macros it would have to keep.
    EXPECT_EQ(TakeCommandsReceived(), arrivalReads);
    EXPECT_EQ(Memory(), before);
}

TEST_F(KeyboardCommands, TraceHasALineForEveryReportSentAndEveryReplyTaken) {
    std::ostringstream text;
    tessel::ReportTrace trace(text, "tesselctl info");
    TakeCommandsReceived();
    ASSERT_EQ(Run(RunInfo, "info", {}, &trace).exitCode, kExitDone);
    std::size_t requests = 0;
    {
        portmux_.Drain();
        std::lock_guard lock(Keyboard().Lock());
        requests = Keyboard().Received().size();
    }
    std::istringstream lines(text.str());
    std::string line;
    // Takes the heading off, so the loop below counts report lines alone.
    std::getline(lines, line);
    EXPECT_NE(line.find("tesselctl trace of: tesselctl info"), std::string::npos) << line;
    std::size_t sent = 0, taken = 0;
    while (std::getline(lines, line)) {
        if (line.find("  sent      ") != std::string::npos) ++sent;
        // A reply counts when its status is 0 and its bytes start with 04, so a failed reply would
        // leave taken below the number of requests.
        if (line.find("  received  ") != std::string::npos &&
            line.find(", status 0x00 (done): 04 ") != std::string::npos) {
            ++taken;
        }
    }
    // With no requests at all, the two equalities below would hold for an empty trace.
    EXPECT_GT(requests, 0u);
    EXPECT_EQ(sent, requests);
    EXPECT_EQ(taken, requests);
    EXPECT_NE(text.str().find("sent      ReadSettings (0x03), length 44, address 0x0000, accepted: 04 "),
              std::string::npos)
        << text.str();
}

}  // namespace
}  // namespace tessel::cli
