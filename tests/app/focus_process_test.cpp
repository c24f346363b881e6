// The keyboard's profile follows the focused window, in the running program on a virtual X display with openbox
// as the window manager (which sets _NET_ACTIVE_WINDOW) and three X clients of different classes, the focus moved
// by xdotool as a user would: each window's rule takes effect, the fallback applies to a window no rule names,
// rapid alternation writes the keyboard once, and an open key editor holds the switch until it closes. Skipped
// when Xvfb, openbox, xdotool or the clients are not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_settings_store.h"
#include "device/device_constants.h"
#include "portmux/sim/sim_keyboard.h"
#include "rules/rules_store.h"
#include "tests/support/process_helpers.h"
#include "tests/support/replacement_counter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMainCaption = "Tessel Keyboard Center";
constexpr const char* kEditorCaption = "Macro";
// From the installed layout files: the main window's key A, and the key editor's Cancel.
constexpr const char* kKeyA = "157 272";
constexpr const char* kEditorCancel = "494 431";
// The three clients (x11-apps that take the input focus; xclock and xeyes do not, so the window manager never
// makes them active), by the class their WM_CLASS names; the rules give the first two profiles 2 and 3 (1 and 2
// inside the program) and the fallback profile 1 (0).
struct Client {
    const char* program;
    const char* windowClass;
};
constexpr Client kCalc{"/usr/bin/xcalc", "XCalc"};
constexpr Client kMan{"/usr/bin/xman", "Xman"};
constexpr Client kLogo{"/usr/bin/xlogo", "XLogo"};
constexpr const char* kOpenbox = "/usr/bin/openbox";
// The longest xdotool run in which every gap between changes of focus stays under the rules' 300 ms settle, with
// a margin: five changes have four gaps of at least 60 ms, so the longest gap is at most the run less 180 ms; two
// changes have one gap, at most the run.
constexpr auto kFiveChangesRapid = 450ms;
constexpr auto kTwoChangesRapid = 280ms;
constexpr const char* kXdotool = "/usr/bin/xdotool";

using test::End;
using test::Eventually;
using test::Output;
using test::ReplacementCounter;

class FocusProcessTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* tool : {kOpenbox, kXdotool, kCalc.program, kMan.program, kLogo.program}) {
            if (access(tool, X_OK) != 0) {
                why_ = std::string(tool) + " is not installed";
                return;
            }
        }
        if (!xvfb_.Start(170, 200, "1600x1000x24")) {
            why_ = "no virtual X display (Xvfb)";
            return;
        }
        display_ = xvfb_.Name();
        windowManager_ = test::Spawn({kOpenbox}, {{"DISPLAY", display_}}, "/dev/null");
        // openbox is ready once it names itself on the root window.
        if (!Eventually([] {
                return Output(XCommand("xprop -root _NET_SUPPORTING_WM_CHECK")).find("window id") != std::string::npos;
            })) {
            why_ = "openbox did not start";
            display_.clear();
            return;
        }
        for (const Client& client : {kCalc, kMan, kLogo}) {
            clients_.push_back(test::Spawn({client.program}, {{"DISPLAY", display_}}, "/dev/null"));
            Eventually([&] { return !WindowOf(client).empty(); });
        }
    }
    static void TearDownTestSuite() {
        for (pid_t client : clients_) End(client);
        clients_.clear();
        End(windowManager_);
        xvfb_.Stop();
        display_.clear();
    }

    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << why_;
        for (const Client& client : {kCalc, kMan, kLogo}) ASSERT_FALSE(WindowOf(client).empty());
        root_ = folder_.Path();
        fs::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
        // The rules, in the settings file the program reads.
        FileSettingsStore settings(SettingsFilePath((root_ / "config").c_str(), root_.c_str()));
        ProfileRules rules;
        rules.rules = {{kCalc.windowClass, "", "", 1}, {kMan.windowClass, "", "", 2}};
        rules.fallback = 0;
        ASSERT_TRUE(SaveRules(settings, rules));
        // The focus starts on the window no rule names, where the keyboard's profile stays as it is.
        ASSERT_TRUE(Activate(kLogo));
    }
    void TearDown() override { End(program_); }

    static std::string XCommand(const std::string& command) {
        return "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    }
    static std::string WindowOf(const Client& client) {
        std::string id =
            Output(XCommand(std::string("xdotool search --onlyvisible --class '^") + client.windowClass + "$'"));
        if (const std::size_t end = id.find('\n'); end != std::string::npos) id.resize(end);
        return id;
    }
    // Bounded: xdotool's --sync waits without end for a window that never comes.
    static bool XdoTool(const std::string& arguments) {
        return std::system(XCommand("timeout 30 xdotool " + arguments + " >/dev/null").c_str()) == 0;
    }
    static bool Activate(const Client& client) { return XdoTool("windowactivate --sync " + WindowOf(client)); }

    // Starts the program on the simulated keyboard and waits until it is ready. /Start keeps its window hidden.
    void StartProgram(bool hidden) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETFD, 0);
        std::vector<std::string> argv{std::string(TESSEL_OUTPUT_DIR) + "/tessel", "--simulate"};
        if (hidden) argv.push_back("/Start");
        test::Environment env = test::ProgramEnvironment(root_, display_);
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (root_ / "no-bus").string();
        env["TESSEL_READY_FD"] = std::to_string(fds[1]);
        program_ = test::Spawn(argv, env, (root_ / "program.log").string());
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char byte = 0;
        const bool ready = poll(&p, 1, 20000) > 0 && read(fds[0], &byte, 1) == 1;
        close(fds[0]);
        ASSERT_TRUE(ready) << test::ReadText(root_ / "program.log");
        // The keyboard has arrived once its profile has been read and left as it was (the focused window asks
        // for none).
        ASSERT_TRUE(Eventually([&] { return ActiveProfile() == 0; }));
    }
    fs::path StatePath() const { return root_ / "sim-state"; }
    // The simulated keyboard's active profile 0..2 as its state file holds it; -1 before it exists.
    int ActiveProfile() const {
        const std::optional<sim::SimMemory> memory = sim::DeserializeMemory(test::ReadBytes(StatePath()));
        return memory ? memory->settings[kSettingsActiveProfile] : -1;
    }
    bool Viewable(const std::string& name) const { return !test::ProgramWindows(display_, program_, name).empty(); }

    static inline test::VirtualDisplay xvfb_;
    static inline std::string display_;
    static inline std::string why_;
    static inline pid_t windowManager_ = -1;
    static inline std::vector<pid_t> clients_;
    test::TempFolder folder_;
    fs::path root_;
    pid_t program_ = -1;
};

TEST_F(FocusProcessTest, TheProfileFollowsEachWindowsRuleAndTheFallbackAppliesToAnother) {
    StartProgram(true);
    ASSERT_TRUE(Activate(kCalc));
    EXPECT_TRUE(Eventually([&] { return ActiveProfile() == 1; })) << test::ReadText(root_ / "program.log");
    ASSERT_TRUE(Activate(kMan));
    EXPECT_TRUE(Eventually([&] { return ActiveProfile() == 2; }));
    ASSERT_TRUE(Activate(kLogo));
    EXPECT_TRUE(Eventually([&] { return ActiveProfile() == 0; })) << "the fallback";
}

TEST_F(FocusProcessTest, RapidAlternationWritesTheKeyboardOnce) {
    StartProgram(true);
    ReplacementCounter writes(StatePath());
    // What one switch writes.
    ASSERT_TRUE(Activate(kCalc));
    ASSERT_TRUE(Eventually([&] { return ActiveProfile() == 1; }));
    const int oneSwitch = writes.CountUntilQuiet(1500ms);
    ASSERT_GE(oneSwitch, 1);
    // Five changes of focus within about 60 ms of each other, ending on xman: one switch, to profile 2.
    // The changes are rapid only when no gap between two of them reached the rules' 300 ms settle: on a machine so
    // busy that xdotool took longer, each change may rightly switch, and the counts are not compared.
    const std::string calc = WindowOf(kCalc), man = WindowOf(kMan);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(XdoTool("windowactivate " + man + " sleep 0.06 windowactivate " + calc + " sleep 0.06 windowactivate " +
                        man + " sleep 0.06 windowactivate " + calc + " sleep 0.06 windowactivate " + man));
    bool rapid = std::chrono::steady_clock::now() - started < kFiveChangesRapid;
    ASSERT_TRUE(Eventually([&] { return ActiveProfile() == 2; }));
    const int afterFive = writes.CountUntilQuiet(1500ms);
    // At most what one switch wrote: on a loaded machine the first switch's count has come out one higher (20
    // against 19), a write of the state file that belongs to no switch falling in its quiet period.
    if (rapid) {
        EXPECT_LE(afterFive, oneSwitch) << "five rapid changes write what one switch writes";
    }
    // Back and forth, ending where it started: nothing is written at all.
    started = std::chrono::steady_clock::now();
    ASSERT_TRUE(XdoTool("windowactivate " + calc + " sleep 0.06 windowactivate " + man));
    rapid = std::chrono::steady_clock::now() - started < kTwoChangesRapid;
    const int afterTwo = writes.CountUntilQuiet(1500ms);
    if (rapid) {
        EXPECT_EQ(afterTwo, 0) << "a change undone at once writes nothing";
    }
    EXPECT_EQ(ActiveProfile(), 2);
}

TEST_F(FocusProcessTest, AnOpenKeyEditorHoldsTheSwitchUntilItCloses) {
    StartProgram(false);  // the keyboard's arrival opens the main window
    ASSERT_TRUE(Eventually([&] { return Viewable(kMainCaption); })) << test::ReadText(root_ / "program.log");
    bool editorOpen = false;
    for (int attempt = 0; attempt < 5 && !editorOpen; ++attempt) {
        ASSERT_TRUE(XdoTool("search --all --onlyvisible --pid " + std::to_string(program_) + " --name '^" +
                            kMainCaption + "$' mousemove --window %1 " + kKeyA + " click 1"));
        editorOpen = Eventually([&] { return Viewable(kEditorCaption); }, 3s);
    }
    ASSERT_TRUE(editorOpen);
    ASSERT_TRUE(Activate(kCalc));
    // Well past the 300 ms in which a switch would otherwise happen, the keyboard is as it was.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(ActiveProfile(), 0) << "the editor holds the switch";
    // The editor's Cancel closes it (the click brings the focus to the program's own windows, which changes
    // nothing).
    ASSERT_TRUE(XdoTool("search --all --onlyvisible --pid " + std::to_string(program_) + " --name '^" + kEditorCaption +
                        "$' mousemove --window %1 " + kEditorCancel + " click 1"));
    ASSERT_TRUE(Eventually([&] { return !Viewable(kEditorCaption); }));
    EXPECT_TRUE(Eventually([&] { return ActiveProfile() == 1; })) << "the held switch happens when it closes";
}

}  // namespace
}  // namespace tessel
