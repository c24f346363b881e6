// The program as separate processes on a virtual X display: the single-instance hand-over, /Kill, a socket
// left by a killed instance, a failed start, and what a user does with the mouse and keys in the window.
// Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "config/macro_area.h"
#include "config/utf16_text.h"
#include "device/device_constants.h"
#include "portmux/sim/sim_keyboard.h"

#include "tests/support/process_helpers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCaption = "TesselProcessTestWindow";
// The main window's caption with the installed texts, and the titles Qt gives a file dialog without a caption.
constexpr const char* kMainCaption = "Tessel Keyboard Center";
constexpr const char* kSaveDialogTitle = "Save As";
constexpr const char* kOpenDialogTitle = "Open";
// Entries of the main window's button menu, counted from its top.
constexpr int kRestoreItem = 1;
constexpr int kBackupItem = 2;

using test::Eventually;
using test::Output;

// A child process with its own environment; stdout and stderr go to a file.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::string& outputFile, int keepFd = -1) {
        pid_ = test::Spawn(argv, env, outputFile, keepFd);
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t Pid() const { return pid_; }
    // The exit code, or -1 when it has not ended within the time (or ended by a signal).
    int Wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

class ProgramProcessTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (xvfb_.Start(90, 130, "1280x1024x24")) display_ = xvfb_.Name();
    }
    static void TearDownTestSuite() {
        // A repeated run starts a display of its own.
        xvfb_.Stop();
        display_.clear();
    }

    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << "no virtual X display (Xvfb)";

        root_ = folder_.Path();
        program_ = root_ / "program";
        fs::create_directories(program_ / "Skins");
        fs::copy_file(fs::path(TESSEL_OUTPUT_DIR) / "tessel", program_ / "tessel");
        QImage back(200, 100, QImage::Format_RGB32);
        back.fill(qRgb(30, 32, 36));
        back.save(QString::fromStdString((program_ / "Skins" / "back.bmp").string()));
        std::ofstream(program_ / "Skins" / "Main.ini")
            << "[SCREEN]\nMain=back.bmp\n[BUTTONINFO]\nCONTROL_CLOSE=170,5,20,20\n";
        std::ofstream(program_ / "Lang0409.ini") << "[TEXT]\nMAIN_CAPTION=" << kCaption << "\n";
        runtime_ = root_ / "run";
        fs::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
        env_ = {{"DISPLAY", display_},
                {"QT_QPA_PLATFORM", "xcb"},
                {"XDG_RUNTIME_DIR", runtime_.string()},
                {"XDG_DATA_HOME", (root_ / "data").string()},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"XDG_STATE_HOME", (root_ / "state").string()},
                {"TESSEL_SIM_STATE", (root_ / "sim-state").string()},
                {"TESSEL_PORTMUX", (fs::path(TESSEL_OUTPUT_DIR) / "libportmux-sim.so").string()},
                {"TESSEL_NO_ERROR_DIALOG", "1"}};
    }
    // Starts the program and waits until it is ready in the tray.
    std::unique_ptr<Child> StartFirst(const std::vector<std::string>& args = {}) {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        auto env = env_;
        env["TESSEL_READY_FD"] = std::to_string(fds[1]);
        auto child = Start(args, env, "first.log", fds[1]);
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        const bool ready = poll(&p, 1, 20000) > 0 && read(fds[0], &byte, 1) == 1;
        close(fds[0]);
        EXPECT_TRUE(ready) << test::ReadText(root_ / "first.log");
        return child;
    }
    std::unique_ptr<Child> Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                 const std::string& log, int keepFd = -1) {
        std::vector<std::string> argv{(program_ / "tessel").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<Child>(argv, env, (root_ / log).string(), keepFd);
    }
    bool SocketExists() const { return fs::exists(runtime_ / "HX42TR7C"); }
    // Whether the main window is mapped on the display.
    bool WindowViewable() const { return WindowViewable(kCaption); }
    // Whether a top-level window with this name is mapped on the display (Qt keeps unmapped helper windows of
    // the same name, so every window of that name is asked).
    bool WindowViewable(const std::string& name) const { return !ViewableWindows(name).empty(); }
    // The ids of the mapped top-level windows with this name.
    std::vector<std::string> ViewableWindows(const std::string& name) const {
        return test::ViewableWindows(display_, name);
    }
    // Whether a pop-up menu of the program is shown. Menus and tool tips are both untitled windows named after
    // the program; a tool tip (the menu button has one) says so in its window type.
    bool MenuShown() const {
        for (const std::string& id : ViewableWindows("tessel")) {
            if (Output("DISPLAY=" + display_ + " xprop -id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null")
                    .find("TOOLTIP") == std::string::npos)
                return true;
        }
        return false;
    }
    // The main window, or the message box of a program without a caption of its own.
    bool ProgramWindowViewable() const { return WindowViewable(kCaption) || WindowViewable("tessel"); }
    int XdoTool(const std::string& arguments) const {
        return std::system(("DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }

    // The installed skin and English texts, for tests that click the real window.
    void UseInstalledSkinAndTexts() {
        fs::remove_all(program_ / "Skins");
        fs::copy(fs::path(TESSEL_OUTPUT_DIR) / "Skins", program_ / "Skins", fs::copy_options::recursive);
        fs::copy_file(fs::path(TESSEL_OUTPUT_DIR) / "Lang0409.ini", program_ / "Lang0409.ini",
                      fs::copy_options::overwrite_existing);
    }
    // The simulated keyboard's memory as its state file holds it.
    void WriteKeyboardMemory(const sim::SimMemory& memory) const {
        test::WriteBytes(root_ / "sim-state", sim::SerializeMemory(memory));
    }
    std::optional<sim::SimMemory> ReadKeyboardMemory() const {
        return sim::DeserializeMemory(test::ReadBytes(root_ / "sim-state"));
    }
    // Clicks the main window's menu button (CONTROL_MENU, 32 x 28 at 1058,10) and picks the entry with the
    // keyboard; true once the dialog of that title is shown. A click that comes while the window is still
    // settling on the display is clicked again.
    bool ChooseFromButtonMenu(int entry, const std::string& dialogTitle) const {
        const std::string clickMenu =
            "search --name '" + std::string(kMainCaption) + "' mousemove --window %1 1074 24 click 1";
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (XdoTool(clickMenu) != 0) return false;
            if (!Eventually([&] { return MenuShown(); }, 2s)) continue;
            std::string keys = "key";
            for (int i = 0; i < entry; ++i) keys += " Down";
            return XdoTool(keys + " Return") == 0 && Eventually([&] { return WindowViewable(dialogTitle); });
        }
        return false;
    }
    // Whether the keyboard's input goes to the window of that title.
    bool HasInputFocus(const std::string& title) const {
        const std::string focus = Output("DISPLAY=" + display_ + " xdotool getwindowfocus 2>/dev/null");
        if (focus.empty() || std::isdigit(static_cast<unsigned char>(focus[0])) == 0) return false;
        const unsigned long focused = std::stoul(focus);
        for (const std::string& id : ViewableWindows(title))
            if (std::stoul(id, nullptr, 16) == focused) return true;
        return false;
    }
    // Types a full path into the file dialog's name box and confirms it; true once the dialog has closed. Keys
    // are sent only once the dialog has the input focus, which comes a little after it is shown; a name box that
    // still holds a name after a Return gets the whole name again.
    bool EnterFileName(const fs::path& path, const std::string& dialogTitle) const {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!Eventually([&] { return HasInputFocus(dialogTitle); })) return false;
            if (XdoTool("key ctrl+a") != 0 || XdoTool("type --delay 2 '" + path.string() + "'") != 0 ||
                XdoTool("key Return") != 0)
                return false;
            if (Eventually([&] { return !WindowViewable(dialogTitle); }, 3s)) return true;
        }
        return false;
    }
    // Ends a running instance through /Kill.
    void StopProgram(Child& program) {
        auto killer = Start({"/Kill"}, env_, "killer.log");
        EXPECT_EQ(killer->Wait(15s), 0);
        EXPECT_EQ(program.Wait(10s), 0) << test::ReadText(root_ / "first.log");
    }

    static inline test::VirtualDisplay xvfb_;
    static inline std::string display_;
    test::TempFolder folder_;
    fs::path root_, program_, runtime_;
    std::map<std::string, std::string> env_;
};

TEST_F(ProgramProcessTest, SecondInstanceHandsOpenToTheFirstAndExitsZero) {
    auto first = StartFirst({"/Start"});  // keyboard present, but the window stays in the tray
    EXPECT_TRUE(SocketExists());
    EXPECT_FALSE(WindowViewable());
    auto second = Start({}, env_, "second.log");
    EXPECT_EQ(second->Wait(15s), 0) << test::ReadText(root_ / "second.log");
    EXPECT_TRUE(Eventually([&] { return WindowViewable(); })) << "OPEN did not show the first instance's window";
    EXPECT_EQ(first->Wait(100ms), -1) << "the first instance must keep running";
}

TEST_F(ProgramProcessTest, FirstArrivalOfTheKeyboardOpensTheWindowUnlessStartWasGiven) {
    auto first = StartFirst();
    EXPECT_TRUE(Eventually([&] { return WindowViewable(); }));
}

TEST_F(ProgramProcessTest, KillInAnyLetterCaseEndsTheFirstThroughItsExitPathAndThenItself) {
    auto first = StartFirst({"/start"});
    // The named events are made just after the program reports ready.
    ASSERT_TRUE(Eventually([] { return fs::exists("/dev/shm/sem.Tessel_Event_Main_01"); }));
    auto killer = Start({"/kILL"}, env_, "killer.log");
    EXPECT_EQ(killer->Wait(15s), 0) << test::ReadText(root_ / "killer.log");
    EXPECT_EQ(first->Wait(10s), 0) << test::ReadText(root_ / "first.log");
    // The exit path closed the instance socket and the named events.
    EXPECT_FALSE(SocketExists());
    EXPECT_FALSE(fs::exists("/dev/shm/sem.Tessel_Event_Main_01"));
}

TEST_F(ProgramProcessTest, TerminationSignalLeavesThroughTheExitPath) {
    auto first = StartFirst({"/Start"});
    kill(first->Pid(), SIGTERM);
    EXPECT_EQ(first->Wait(10s), 0) << test::ReadText(root_ / "first.log");
    EXPECT_FALSE(SocketExists());
    EXPECT_FALSE(fs::exists("/dev/shm/sem.Tessel_Event_Main_01"));
}

TEST_F(ProgramProcessTest, SocketLeftByAKilledProcessDoesNotBlockStartUp) {
    auto first = StartFirst({"/Start"});
    first->Kill();
    ASSERT_TRUE(SocketExists());
    auto next = StartFirst({"/Start"});
    auto killer = Start({"/Kill"}, env_, "killer.log");
    EXPECT_EQ(killer->Wait(15s), 0);
    EXPECT_EQ(next->Wait(10s), 0);
}

TEST_F(ProgramProcessTest, KillWithNoInstanceRunningIsIgnoredAndStartUpGoesOn) {
    auto first = StartFirst({"/KILL", "/start"});
    EXPECT_TRUE(SocketExists());
    auto killer = Start({"/Kill"}, env_, "killer.log");
    EXPECT_EQ(killer->Wait(15s), 0);
    EXPECT_EQ(first->Wait(10s), 0);
}

TEST_F(ProgramProcessTest, MissingSkinPictureEndsWithExitCodeOneAndOneLineNamingIt) {
    fs::remove(program_ / "Skins" / "back.bmp");
    auto child = Start({}, env_, "failed.log");
    EXPECT_EQ(child->Wait(15s), 1);
    const std::string log = test::ReadText(root_ / "failed.log");
    EXPECT_NE(log.find("tessel: "), std::string::npos) << log;
    EXPECT_NE(log.find("back.bmp"), std::string::npos) << log;
    EXPECT_FALSE(SocketExists());
}

TEST_F(ProgramProcessTest, MissingRequestLibraryEndsWithExitCodeOneNamingIt) {
    auto env = env_;
    env["TESSEL_PORTMUX"] = (root_ / "no-such-library.so").string();
    auto child = Start({}, env, "failed.log");
    EXPECT_EQ(child->Wait(15s), 1);
    EXPECT_NE(test::ReadText(root_ / "failed.log").find("no-such-library.so"), std::string::npos);
}

// The light-mode files of a new per-user folder are copies of the installed template; a folder that exists
// keeps what the user changed.
TEST_F(ProgramProcessTest, StartUpSeedsANewUserFolderAndLeavesAnExistingOneAlone) {
    fs::copy_file(fs::path(TESSEL_OUTPUT_DIR) / "Skins" / "UserDengColor_3.userd",
                  program_ / "Skins" / "UserDengColor_3.userd");
    const std::string templateText = test::ReadText(program_ / "Skins" / "UserDengColor_3.userd");
    ASSERT_FALSE(templateText.empty());
    const fs::path folder = root_ / "data" / "Morvane";
    auto ending = [&](std::unique_ptr<Child> first) {
        auto killer = Start({"/Kill"}, env_, "killer.log");
        EXPECT_EQ(killer->Wait(15s), 0);
        EXPECT_EQ(first->Wait(10s), 0);
    };

    ending(StartFirst({"/Start"}));
    for (int profile = 0; profile < 3; ++profile) {
        const fs::path file = folder / ("UserDengColor_" + std::to_string(profile) + ".userd");
        EXPECT_EQ(test::ReadText(file), templateText) << file;
    }
    std::ofstream(folder / "UserDengColor_1.userd") << "[MODE]\nName0=Mine\n";
    ending(StartFirst({"/Start"}));
    // Not seeded again: the user's name stays. (Arrival may add the base-colour flags of the keys.)
    const std::string kept = test::ReadText(folder / "UserDengColor_1.userd");
    EXPECT_EQ(kept.rfind("[MODE]\nName0=Mine\n", 0), 0u) << kept.substr(0, 200);
    EXPECT_NE(kept, templateText);
}

// Xvfb has no notification area: a start from the menu must show something; /Start stays out of sight.
TEST_F(ProgramProcessTest, WithoutANotificationAreaAStartWithoutKeyboardShowsTheNoKeyboardMessage) {
    auto env = env_;
    env["TESSEL_SIM_UNPLUGGED"] = "1";
    env_ = env;
    {
        auto silent = StartFirst({"/Start"});
        std::this_thread::sleep_for(500ms);
        EXPECT_FALSE(ProgramWindowViewable());
        auto killer = Start({"/Kill"}, env_, "killer.log");
        EXPECT_EQ(killer->Wait(15s), 0);
        EXPECT_EQ(silent->Wait(10s), 0);
    }
    auto fromMenu = StartFirst();
    EXPECT_TRUE(Eventually([&] { return ProgramWindowViewable(); })) << "nothing visible to the user";
}

// The program on the simulated keyboard shows the keyboard map; Default, then Yes, sends the keyboard's
// default matrix to the active profile's key block.
TEST_F(ProgramProcessTest, DefaultThenYesWritesTheDefaultMatrixToTheActiveProfile) {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    UseInstalledSkinAndTexts();
    // On the keyboard, key A (at its LED's position 61) sends what key B (position 86) sends by default.
    sim::SimMemory memory = sim::FactoryMemory();
    std::copy_n(memory.keyBlocks.begin() + 86 * 3, 3, memory.keyBlocks.begin() + 61 * 3);
    ASSERT_NE(memory.keyBlocks, decltype(memory.keyBlocks){});
    const std::vector<uint8_t> state = sim::SerializeMemory(memory);
    std::ofstream(root_ / "sim-state", std::ios::binary)
        .write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size()));

    auto first = StartFirst();
    const std::string caption = "Tessel Keyboard Center";
    ASSERT_TRUE(Eventually([&] { return WindowViewable(caption); })) << test::ReadText(root_ / "first.log");
    // FUNC_DEFAULT lies at 448,382 (110 x 30) in the main window's layout. A click that comes while the window
    // is still settling on the display is clicked again.
    const std::string clickDefault = "search --name '" + caption + "' mousemove --window %1 503 397 click 1";
    bool asked = false;
    for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
        ASSERT_EQ(XdoTool(clickDefault), 0);
        asked = Eventually([&] { return WindowViewable("tessel"); }, 2s);
    }
    ASSERT_TRUE(asked) << "no question asked";
    ASSERT_EQ(XdoTool("key --clearmodifiers alt+y"), 0);

    auto keyBlockIsDefault = [&] {
        const std::string bytes = test::ReadText(root_ / "sim-state");
        const auto loaded = sim::DeserializeMemory(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return loaded &&
               std::equal(loaded->defaultMatrix.begin(), loaded->defaultMatrix.end(), loaded->keyBlocks.begin());
    };
    EXPECT_TRUE(Eventually(keyBlockIsDefault, 15s)) << test::ReadText(root_ / "first.log");
}

// A keyboard whose three profiles each remap a different key and whose G1 in profile 0 plays the first of two
// macros, so that every area a backup covers holds something of its own.
sim::SimMemory CustomisedKeyboard() {
    sim::SimMemory memory = sim::FactoryMemory();
    constexpr std::size_t kKeyA = 61, kKeyG1 = 74;  // LED positions
    constexpr std::size_t kRecord = 3;
    for (std::size_t profile = 0; profile < kProfileCount; ++profile)
        memory.keyBlocks[profile * kKeyBlockStride + (kKeyA + profile) * kRecord + 2] =
            static_cast<uint8_t>(0x14 + profile);
    memory.keyBlocks[kKeyG1 * kRecord] = 5;  // G1 plays macro 0
    memory.keyBlocks[kKeyG1 * kRecord + 1] = 1;
    memory.keyBlocks[kKeyG1 * kRecord + 2] = 0;
    std::vector<MacroRecord> macros(2);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        MacroRecord& m = macros[i];
        m.macroId = static_cast<uint16_t>(i + 1);
        m.playCount = static_cast<uint8_t>(i + 2);
        SetMacroName(m, Utf8ToUtf16(i == 0 ? "Hello" : "Copy"));
        m.stepCount = 2;
        m.steps[0] = {15, 0x1E, kActionPress};
        m.steps[1] = {20, 0x1E, kActionRelease};
    }
    const MacroAreaSize size = MacroAreaSizes(macros);
    EXPECT_TRUE(BuildMacroArea(macros, std::span(memory.macroArea).first(size.withNames), true));
    return memory;
}

// The files under a folder, one a line, for a failure message; none when it cannot be read.
std::string FilesUnder(const fs::path& folder) {
    std::string list;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) list += it->path().string() + "\n";
    return list;
}

// The memory areas in which two keyboards differ, for a failure message.
std::string DifferingAreas(const std::optional<sim::SimMemory>& actual, const sim::SimMemory& expected) {
    if (!actual) return "the state file is unreadable";
    std::string areas;
    auto note = [&](bool differs, const char* name) {
        if (differs) areas += std::string(areas.empty() ? "" : ", ") + name;
    };
    note(actual->settings != expected.settings, "settings");
    note(actual->lighting != expected.lighting, "lighting");
    note(actual->keyBlocks != expected.keyBlocks, "key blocks");
    note(actual->macroArea != expected.macroArea, "macro area");
    note(actual->defaultMatrix != expected.defaultMatrix, "default matrix");
    note(actual->colours != expected.colours, "colours");
    return "differs in: " + areas;
}

// The user backs the keyboard up from the window's button menu into a file named in the file dialog; the keyboard
// is then changed while the program is closed; restore from the same menu and file gives the keyboard back
// exactly what it held at backup time.
TEST_F(ProgramProcessTest, BackupThenRestoreFromTheButtonMenuRoundTripsTheKeyboardMemory) {
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    UseInstalledSkinAndTexts();
    WriteKeyboardMemory(CustomisedKeyboard());
    const fs::path backup = root_ / "saved" / "keyboard.fwc";
    fs::create_directories(backup.parent_path());

    std::optional<sim::SimMemory> atBackup;
    {
        auto program = StartFirst();
        ASSERT_TRUE(Eventually([&] { return WindowViewable(kMainCaption); })) << test::ReadText(root_ / "first.log");
        ASSERT_TRUE(ChooseFromButtonMenu(kBackupItem, kSaveDialogTitle)) << "no save dialog";
        ASSERT_TRUE(EnterFileName(backup, kSaveDialogTitle));
        ASSERT_TRUE(Eventually([&] { return fs::exists(backup); }, 15s))
            << "files written: " << FilesUnder(root_ / "saved") << FilesUnder(root_ / "data");
        atBackup = ReadKeyboardMemory();
        StopProgram(*program);
    }
    ASSERT_TRUE(atBackup.has_value());
    // Backing up reads the keyboard: its keys and macros are still the ones it was given (the start-up sends the
    // user's key colours, which a backup does not hold).
    const sim::SimMemory seeded = CustomisedKeyboard();
    EXPECT_TRUE(atBackup->keyBlocks == seeded.keyBlocks && atBackup->macroArea == seeded.macroArea)
        << DifferingAreas(atBackup, seeded);
    EXPECT_GT(fs::file_size(backup), kImageSize) << "the macros follow the image";

    // Meanwhile the keyboard went back to its factory keys and lost its macros.
    sim::SimMemory changed = *atBackup;
    changed.keyBlocks = sim::FactoryMemory().keyBlocks;
    changed.macroArea = sim::FactoryMemory().macroArea;
    WriteKeyboardMemory(changed);

    auto program = StartFirst();
    ASSERT_TRUE(Eventually([&] { return WindowViewable(kMainCaption); })) << test::ReadText(root_ / "first.log");
    ASSERT_TRUE(ChooseFromButtonMenu(kRestoreItem, kOpenDialogTitle)) << "no open dialog";
    ASSERT_TRUE(EnterFileName(backup, kOpenDialogTitle));
    EXPECT_TRUE(Eventually([&] { return ReadKeyboardMemory() == atBackup; }, 15s))
        << DifferingAreas(ReadKeyboardMemory(), *atBackup) << "\n"
        << test::ReadText(root_ / "first.log");
    StopProgram(*program);
}

}  // namespace
}  // namespace tessel
