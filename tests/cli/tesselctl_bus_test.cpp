// tesselctl while the Tessel program runs: on a private session bus a stand-in program owns the bus name, and
// every keyboard command goes to it (its log shows what was asked), printing what the keyboard itself would
// have made tesselctl print; --direct still talks to the keyboard; the program's refusals end the command as
// a failure of the keyboard would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/cli/tool_run.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using test::ReadText;

using test::ToolRun;

// Each test has its own temporary folder and its own bus daemon, and runs the real tesselctl
// binary through the shell. PrepareAnswers makes the files that the program started by
// StartProgram answers with; Run then gives output to compare, and TakeCalls shows what reached
// the program.
class TesselctlBus : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TESSEL_CLI_BUS
        // A skip in SetUp leaves out the test body but TearDown still runs, which is why it checks
        // the process numbers.
        GTEST_SKIP() << "tesselctl is built without QtDBus, so it never goes through the program";
#endif
        if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon); the bus path is not tested";
        // With --fork the daemon goes into the background, so pclose need not wait for its end.
        // The address is read first, then the process number.
        FILE* daemon = popen("dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1", "r");
        ASSERT_NE(daemon, nullptr);
        char address[512] = {}, pid[32] = {};
        const bool read = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
        pclose(daemon);
        ASSERT_TRUE(read) << "dbus-daemon printed no address";
        address_ = address;
        // fgets keeps the line break, which would otherwise end up inside the quoted variable in
        // Environment.
        address_.erase(address_.find_last_not_of("\r\n") + 1);
        daemonPid_ = std::atoi(pid);
        fs::create_directories(dir_ / "run");
        // The runtime folder is for its owner alone, mode 0700, as the XDG rules ask.
        fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    void TearDown() override {
        // The check for more than 0 matters: kill with 0 would signal the whole process group, the
        // test included. The program is ended before the bus it is connected to.
        if (servicePid_ > 0) kill(servicePid_, SIGTERM);
        if (daemonPid_ > 0) kill(daemonPid_, SIGTERM);
    }

    // Inherited bus and portmux variables are removed first, so the developer's session cannot
    // leak in. All runs share one simulator state file, and settings, data and state stay in the
    // temporary folder. The address is quoted because the shell reads this line.
    std::string Environment(bool onBus) const {
        return "env -u TESSEL_PORTMUX -u DBUS_SESSION_BUS_ADDRESS TESSEL_SIM_STATE=" + (dir_ / "sim.state").string() +
               " XDG_DATA_HOME=" + (dir_ / "data").string() + " XDG_CONFIG_HOME=" + (dir_ / "config").string() +
               " XDG_STATE_HOME=" + (dir_ / "state").string() + " XDG_RUNTIME_DIR=" + (dir_ / "run").string() +
               (onBus ? " DBUS_SESSION_BUS_ADDRESS='" + address_ + "'" : "");
    }

    // tesselctl with the private bus (onBus) or without any.
    ToolRun Run(const std::string& args, bool onBus = true) {
        // The command runs inside the folder, so plain names such as keys.fwc are found there.
        // args goes through the shell and needs shell quoting. Each run overwrites stdout.txt and
        // stderr.txt.
        const std::string command = "cd " + dir_.string() + " && " + Environment(onBus) + " " + TESSELCTL_PATH + " " +
                                    args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_ / "stdout.txt"),
                ReadText(dir_ / "stderr.txt")};
    }

    // What the simulated keyboard makes tesselctl print, and the files the stand-in program answers with.
    void PrepareAnswers() {
        ASSERT_EQ(Run("--simulate info --json", false).exitCode, 0);
        // Renamed at once, because the next Run writes stdout.txt anew.
        fs::rename(dir_ / "stdout.txt", dir_ / "info.json");
        ASSERT_EQ(Run("--simulate light --profile 2 --json", false).exitCode, 0);
        fs::rename(dir_ / "stdout.txt", dir_ / "lighting.json");
        ASSERT_EQ(Run("--simulate backup keys.fwc", false).exitCode, 0);
    }

    void StartProgram(const std::string& extra = {}) {
        // The ampersand puts the whole chain, cd included, in the background. The echo therefore
        // runs in the folder the shell started in, and service.pid needs its full path.
        const std::string command = "cd " + dir_.string() + " && " + Environment(true) + " " + FAKE_SERVICE_PATH +
                                    " --info info.json --lighting lighting.json --backup keys.fwc --log calls.log" +
                                    " --ready ready " + extra + " >service.out 2>&1 & echo $! >" +
                                    (dir_ / "service.pid").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        servicePid_ = std::atoi(ReadText(dir_ / "service.pid").c_str());
        // The shell returns before the program is on the bus, so the ready file is polled every 20
        // ms for up to 10 seconds. If it does not appear, the program's own output explains the
        // failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(dir_ / "ready") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(dir_ / "ready")) << ReadText(dir_ / "service.out");
    }

    // The calls the program got since the last look.
    std::string TakeCalls() {
        const std::string calls = ReadText(dir_ / "calls.log");
        // Removing the log makes each check see only new calls; an empty result then means that
        // the program was not asked. A missing file is no error for fs::remove.
        fs::remove(dir_ / "calls.log");
        return calls;
    }

    test::TempFolder folder_;
    // Must stay below folder_, as members are initialised in the order of their declaration.
    const fs::path& dir_ = folder_.Path();
    std::string address_;
    pid_t daemonPid_ = 0;
    pid_t servicePid_ = 0;
};

// info's text without its last line, which names the running program's window watcher (or that none runs).
std::string WithoutWatcher(const std::string& info) {
    // The mark added when the line is missing keeps such a text from equalling one that had the
    // line and lost it here.
    const std::size_t last = info.rfind("Window watcher: ");
    return last == std::string::npos ? info + "(no watcher line)" : info.substr(0, last);
}

// Without --simulate a direct run would look for a real keyboard and fail: every answer here is the program's.
TEST_F(TesselctlBus, EveryKeyboardCommandGoesThroughTheProgramWithTheSameOutput) {
    // The texts to compare with come from the simulated keyboard, in runs that have no bus
    // address.
    PrepareAnswers();
    const ToolRun directInfo = Run("--simulate info", false);
    const ToolRun directLight = Run("--simulate light --profile 2", false);
    StartProgram();

    ToolRun run = Run("info");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WithoutWatcher(run.out), WithoutWatcher(directInfo.out));
    EXPECT_NE(directInfo.out.find("Window watcher: none: Tessel is not running\n"), std::string::npos);
    EXPECT_EQ(TakeCalls(), "Info\n");

    run = Run("info --json");
    EXPECT_EQ(run.out, ReadText(dir_ / "info.json"));
    run = Run("light --profile 2");
    EXPECT_EQ(run.out, directLight.out);
    // Discards the calls of the last two runs, so the next check starts with an empty log.
    TakeCalls();

    // The colour is quoted because an unquoted # would start a shell comment.
    run = Run("light --brightness 2 --colour '#00ff80' --json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadText(dir_ / "lighting.json"));
    // Without --profile the active profile is asked for first, and its index 1 goes into the
    // change. The last call fetches the lighting to print.
    EXPECT_EQ(TakeCalls(), "Get ActiveProfile\nSetLighting brightness=2 colour=00ff80 profile=1\nLighting 1\n");
    // The program is asked in the lighting record's numbers, whatever the window's numbers tesselctl was given.
    run = Run("light --profile 3 --speed 5 --mode 1 --direction Left");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Profile 3 becomes 2 and mode 1 becomes 0. Speed runs the other way: slider position 5 is 0
    // in the record, as position 2 is 3. With a profile given, the active one is not asked for.
    EXPECT_EQ(TakeCalls(), "SetLighting direction=left mode=0 profile=2 speed=0\nLighting 2\n");

    // The bus counts profiles from 0, tesselctl as the window does.
    run = Run("profile 3");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Active profile: 3\n");
    // The printed number is read back after the change: index 2 is shown as profile 3.
    EXPECT_EQ(TakeCalls(), "SelectProfile 2\nGet ActiveProfile\n");

    run = Run("backup copy.fwc");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Saved the keyboard's configuration to copy.fwc\n");
    EXPECT_EQ(ReadText(dir_ / "copy.fwc"), ReadText(dir_ / "keys.fwc"));
    // The path is sent in full, since a relative one would be resolved against the program's
    // working folder.
    EXPECT_EQ(TakeCalls(), "Backup " + (dir_ / "copy.fwc").string() + "\n");

    run = Run("diff keyboard keys.fwc");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Only the start is compared, because tesselctl chooses the file name for this backup itself.
    EXPECT_EQ(TakeCalls().rfind("Backup ", 0), 0u);

    run = Run("restore keys.fwc");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Restored keys.fwc to the keyboard. What it held before is saved in " +
                           (dir_ / "state" / "tessel" / "before-restore.fwc").string() + ".\n");
    EXPECT_EQ(TakeCalls(), "Restore " + (dir_ / "keys.fwc").string() + "\n");

    // The bus address is still set and the program still runs, so the empty log shows that
    // --direct passes it by.
    run = Run("--direct --simulate info");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WithoutWatcher(run.out), WithoutWatcher(directInfo.out));
    EXPECT_EQ(TakeCalls(), "");
}

// The program's refusal is one line with its message, and the exit status a failure has without it.
TEST_F(TesselctlBus, TheProgramsRefusalEndsTheCommandWithItsMessage) {
    PrepareAnswers();
    StartProgram("--busy");
    const std::string line = "tesselctl: The keyboard is busy: an Apply runs.\n";
    for (const char* command : {"info", "profile 1", "light --speed 1", "backup copy.fwc", "restore keys.fwc"}) {
        const ToolRun run = Run(command);
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, line) << command;
        EXPECT_EQ(run.out, "") << command;
    }
    // Kept out of the loop because diff ends with 2 on trouble, as the usual diff tool does.
    const ToolRun diff = Run("diff keyboard keys.fwc");
    EXPECT_EQ(diff.exitCode, 2);
    EXPECT_EQ(diff.err, line);
    // A refused backup must leave no file behind.
    EXPECT_FALSE(fs::exists(dir_ / "copy.fwc"));
}

TEST_F(TesselctlBus, RulesGoThroughTheProgramWhileItRunsAndIntoTheSettingsFileOtherwise) {
    const fs::path settings = dir_ / "config" / "Morvane" / "settings.ini";
    ToolRun run = Run("rules add --app kitty --profile 3");  // no program owns the name: the file itself
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1. app \"kitty\": profile 3\nOtherwise: the profile stays\n");
    EXPECT_NE(ReadText(settings).find("kitty"), std::string::npos);
    // Wrong usage ends with 2: profile 4 does not exist, a rule needs something to match a window
    // by, rules count from 1, and move needs a second number.
    for (const char* wrong : {"rules fallback 4", "rules add --app a --profile 4", "rules add --profile 1",
                              "rules remove 0", "rules move 1"}) {
        run = Run(wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong;
        EXPECT_EQ(run.out, "") << wrong;
    }

    // The program gets the same settings file, so the kitty rule written without it stays rule 1
    // and the Firefox rule becomes rule 2.
    StartProgram("--settings " + settings.string() + " --watcher x11");
    run = Run("rules add --app Firefox --title YouTube --profile 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "1. app \"kitty\": profile 3\n2. app \"Firefox\", title containing \"YouTube\": profile 2\n"
              "Otherwise: the profile stays\n");
    EXPECT_EQ(TakeCalls(), "RulesChanged\n") << "the program was told to follow the change";
    run = Run("rules fallback 1");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TakeCalls(), "RulesChanged\n");

    // The number is well formed but only two rules exist, so this ends with 1 rather than 2, and
    // no RulesChanged follows because nothing changed.
    run = Run("rules remove 9");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tesselctl: text of RULES_NO_SUCH_RULE 9\n") << "the program's message, with the number";
    EXPECT_EQ(TakeCalls(), "");

    // Removing kitty moves Firefox up from 2 to 1, as the JSON below shows.
    run = Run("rules remove 1 --direct");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TakeCalls(), "") << "--direct changes the file without the program";
    run = Run("rules --json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"fallback\":1,\"rules\":[{\"app\":\"Firefox\",\"exe\":\"\",\"number\":1,\"profile\":2,"
              "\"title\":\"YouTube\"}],\"skipped\":[]}\n");

    // The answer files are made only now, as the rules commands above do not need them. These runs
    // use no bus, so they do not reach the running program.
    PrepareAnswers();
    run = Run("info");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The line break in front makes sure that the text starts a line; x11 is the value given to
    // StartProgram.
    EXPECT_NE(run.out.find("\nWindow watcher: x11\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tessel
