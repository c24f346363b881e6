// The X11 watcher: the property readers on damaged and oversized values, the executable of a process, and the
// watcher itself on a virtual X display, first without a window manager, then with openbox and two X clients.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"
#include "watchers/process_executable.h"
#include "watchers/x11_properties.h"
#include "watchers/x11_watcher.h"

namespace tessel {
namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(X11Properties, WindowClassIsReadFromItsTwoStringsWhateverTheirShape) {
    struct Case {
        std::string bytes;
        std::string instance, className;
    } cases[] = {
        {std::string("navigator\0Firefox\0", 18), "navigator", "Firefox"},
        {std::string("navigator\0Firefox", 17), "navigator", "Firefox"},  // the last NUL missing
        {std::string("only", 4), "only", ""},
        {std::string("", 0), "", ""},
        {std::string("a\0b\0extra\0", 10), "a", "b"},
    };
    for (const Case& c : cases) {
        const WindowClass parsed = ParseWindowClass(Bytes(c.bytes));
        EXPECT_EQ(parsed.instance, c.instance) << c.bytes;
        EXPECT_EQ(parsed.className, c.className) << c.bytes;
    }
    // Latin-1 class names come out as UTF-8.
    EXPECT_EQ(ParseWindowClass(std::vector<uint8_t>{'c', 0xE9, 0}).instance, "c\xC3\xA9");
}

TEST(X11Properties, TitlesAreValidUtf8AndBounded) {
    EXPECT_EQ(Utf8Text(Bytes("Caf\xC3\xA9 \xE2\x80\x94 tab")), "Caf\xC3\xA9 \xE2\x80\x94 tab");
    // A broken sequence, an overlong form and a surrogate become U+FFFD each; text stops at a NUL.
    EXPECT_EQ(Utf8Text(Bytes("a\xC3(b")), "a\xEF\xBF\xBD(b");
    EXPECT_EQ(Utf8Text(Bytes("\xC0\xAF")), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8Text(Bytes("\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Utf8Text(Bytes(std::string("ab\0cd", 5))), "ab");
    // Cut to the limit, never inside a character.
    std::string long3;
    for (std::size_t i = 0; i < kMaxPropertyText; ++i) long3 += "\xE2\x82\xAC";
    const std::string cut = Utf8Text(Bytes(long3));
    EXPECT_LE(cut.size(), kMaxPropertyText);
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(Latin1Text(std::vector<uint8_t>(5000, 'x')).size(), kMaxPropertyText);
}

TEST(X11Properties, CardinalsIgnoreATrailingPartAndStopAtTheLimit) {
    std::vector<uint8_t> bytes(4 * 3 + 2, 0);
    const uint32_t values[] = {7, 0x12345678, 42};
    std::memcpy(bytes.data(), values, sizeof values);
    EXPECT_EQ(Cardinals(bytes, 10), (std::vector<uint32_t>{7, 0x12345678, 42}));
    EXPECT_EQ(Cardinals(bytes, 2), (std::vector<uint32_t>{7, 0x12345678}));
    EXPECT_TRUE(Cardinals(std::vector<uint8_t>{1, 2, 3}, 10).empty());
}

TEST(ProcessExecutable, TheProgramFilesBaseNameElseTheShortNameElseNothing) {
    test::TempFolder proc;
    const auto folder = [&](int pid) {
        std::filesystem::create_directories(proc.Path() / std::to_string(pid));
        return proc.Path() / std::to_string(pid);
    };
    std::filesystem::create_symlink("/usr/lib/firefox-esr/firefox-esr", folder(100) / "exe");
    std::filesystem::create_symlink("/opt/game/bin/game.x86_64 (deleted)", folder(101) / "exe");
    std::ofstream(folder(102) / "comm") << "steam\n";              // the file link cannot be read
    std::ofstream(folder(103) / "comm") << std::string(500, 'y');  // longer than any short name
    EXPECT_EQ(ExecutableOfProcess(100, proc.Path()), "firefox-esr");
    EXPECT_EQ(ExecutableOfProcess(101, proc.Path()), "game.x86_64");
    EXPECT_EQ(ExecutableOfProcess(102, proc.Path()), "steam");
    EXPECT_EQ(ExecutableOfProcess(103, proc.Path()), "");
    EXPECT_EQ(ExecutableOfProcess(104, proc.Path()), "");
    EXPECT_EQ(ExecutableOfProcess(0, proc.Path()), "");
    EXPECT_EQ(ExecutableOfProcess(0xFFFFFFFFu, proc.Path()), "");
    EXPECT_EQ(ExecutableOfProcess(static_cast<uint32_t>(getpid())), "x11_watcher_tests");
}

pid_t Spawn(const std::string& display, const char* program) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Runs the event loop until done or the time is up.
template <typename Pred>
bool Within(Pred done, std::chrono::milliseconds limit = 15s) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

bool Installed(const char* program) { return access(program, X_OK) == 0; }

TEST(X11Watcher, FollowsTheWindowManagersActiveWindowAndListsTheOpenWindows) {
    for (const char* tool :
         {"/usr/bin/openbox", "/usr/bin/xdotool", "/usr/bin/xcalc", "/usr/bin/xlogo", "/usr/bin/xclock"})
        if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    test::VirtualDisplay xvfb;
    if (!xvfb.Start(200, 230, "800x600x24")) GTEST_SKIP() << "no virtual X display (Xvfb)";
    const std::string display = xvfb.Name();

    WatcherProblem problem = WatcherProblem::None;
    std::unique_ptr<X11Watcher> watcher = X11Watcher::Connect(display, false, &problem);
    ASSERT_NE(watcher, nullptr);
    // Without a window manager nobody reports the active window, and the watcher says so.
    EXPECT_EQ(watcher->Status().problem, WatcherProblem::NoActiveWindowHint);
    EXPECT_FALSE(watcher->Status().Working());
    std::vector<WindowIdentity> reports;
    watcher->SetListener([&](const WindowIdentity& window) { reports.push_back(window); });

    const pid_t openbox = Spawn(display, "/usr/bin/openbox");
    // The window manager announcing itself reaches the watcher as an event.
    EXPECT_TRUE(Within([&] { return watcher->Status().problem == WatcherProblem::None; }));
    const pid_t calc = Spawn(display, "/usr/bin/xcalc");
    const pid_t logo = Spawn(display, "/usr/bin/xlogo");
    const pid_t clock = Spawn(display, "/usr/bin/xclock");  // names its process; never takes the focus
    const auto activate = [&](const char* windowClass) {
        // Bounded: --sync waits without end for a window that never comes or is never activated.
        const std::string command = "DISPLAY=" + display +
                                    " timeout 30 xdotool search --sync --onlyvisible --class '^" + windowClass +
                                    "$' windowactivate --sync %1 >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(activate("XCalc"));
    ASSERT_TRUE(Within([&] { return !reports.empty() && reports.back().appClass == "XCalc"; }));
    EXPECT_EQ(reports.back().appInstance, "xcalc");
    EXPECT_EQ(reports.back().title, "Calculator");  // from WM_NAME: xcalc sets no _NET_WM_NAME
    EXPECT_EQ(reports.back().executable, "") << "xcalc names no process (_NET_WM_PID)";
    EXPECT_FALSE(reports.back().ownWindow);
    ASSERT_TRUE(activate("XLogo"));
    ASSERT_TRUE(Within([&] { return reports.back().appClass == "XLogo"; }));

    std::vector<std::string> listed;
    ASSERT_TRUE(Within([&] {
        listed.clear();
        for (const WindowIdentity& window : watcher->OpenWindows())
            listed.push_back(window.appClass + "/" + window.executable);
        std::sort(listed.begin(), listed.end());
        return listed.size() == 3;
    }));
    EXPECT_EQ(listed, (std::vector<std::string>{"XCalc/", "XClock/xclock", "XLogo/"}));

    // The same window activated again is not reported twice.
    const std::size_t before = reports.size();
    ASSERT_TRUE(activate("XLogo"));
    Within([] { return false; }, 300ms);
    EXPECT_EQ(reports.size(), before);

    // The focused window closing leaves no window focused for a moment, which is not taken for a window.
    End(logo);
    Within([] { return false; }, 500ms);
    for (const WindowIdentity& window : reports) EXPECT_FALSE(window.appClass.empty()) << "a report of no window";

    End(calc);
    End(clock);
    End(openbox);
    xvfb.Stop();
    // The display gone, the watcher says so and stops reading.
    EXPECT_TRUE(Within([&] { return watcher->Status().problem == WatcherProblem::ConnectionLost; }));
}

TEST(X11Watcher, AMissingDisplayIsReportedAsUnreachable) {
    WatcherProblem problem = WatcherProblem::None;
    EXPECT_EQ(X11Watcher::Connect(":239", false, &problem), nullptr);
    EXPECT_EQ(problem, WatcherProblem::CannotConnect);
}

}  // namespace
}  // namespace tessel
