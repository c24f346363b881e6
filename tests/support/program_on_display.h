// The fixture of process tests that drive the running program on a virtual X display with xdotool: one display
// for the suite, on a number in [First, Last) so suites run one after another never share one; for each test a
// fresh folder with the runtime folder the program needs, and the program (once the test starts it) ended
// afterwards. Tests are skipped when Xvfb or xdotool is missing.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/process_helpers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"

namespace tessel::test {

template <int First, int Last>
class ProgramOnDisplayTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access("/usr/bin/xdotool", X_OK) != 0) return;
        if (xvfb_.Start(First, Last, "1600x1000x24")) display_ = xvfb_.Name();
    }
    static void TearDownTestSuite() {
        xvfb_.Stop();
        display_.clear();
    }

    // A derived SetUp calls this first and returns when the test IsSkipped.
    void SetUp() override {
        if (display_.empty()) GTEST_SKIP() << "no virtual X display (Xvfb and xdotool)";
        root_ = folder_.Path();
        std::filesystem::create_directories(root_ / "run");
        chmod((root_ / "run").c_str(), 0700);
    }
    void TearDown() override { End(program_); }

    // Runs xdotool with the arguments on the display; whether it succeeded.
    bool XdoTool(const std::string& arguments) const {
        return std::system(("DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }

    static inline VirtualDisplay xvfb_;
    static inline std::string display_;
    TempFolder folder_;
    std::filesystem::path root_;
    pid_t program_ = -1;
};

}  // namespace tessel::test
