// The keyboard map of the running program on a virtual X display, checked on screen: a key the keyboard holds
// remapped to B shows a second caption and a tooltip, and with the per-key effect and the lighting panel open a
// key the keyboard holds in green is drawn green. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/ini_file.h"
#include "device/device_constants.h"
#include "lighting/effect_table.h"
#include "portmux/sim/sim_keyboard.h"
#include "profiles/light_mode_file.h"
#include "profiles/user_colour_files.h"
#include "tests/support/process_helpers.h"
#include "tests/support/program_on_display.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMainCaption = "Tessel Keyboard Center";
// Keys A, S and D: their skin keys, and A's and B's positions in the key block and A's LED.
constexpr const char* kKeyA = "KEY_01E";
constexpr const char* kKeyS = "KEY_01F";
constexpr const char* kKeyD = "KEY_020";
constexpr std::size_t kPositionA = 61, kPositionB = 86, kEntry = 3;
constexpr int kLedA = 61;
constexpr uint32_t kGreen = 0x00FF00;  // 0x00BBGGRR
// The lower right corner of a key, inside the colour frame: where the second caption is drawn.
constexpr int kCornerWidth = 10, kCornerHeight = 5, kFrameInset = 3;
// Largest channel differences of two corners that look alike, and the least of two that do not.
constexpr int kAlike = 40, kDifferent = 120;

using test::Eventually;
using test::Output;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// A key's place in the installed main window layout.
Rect SkinRect(const char* key) {
    const std::string text = ReadIniString(std::string(TESSEL_OUTPUT_DIR) + "/Skins/Main.ini", "BUTTONINFO", key, "");
    Rect r;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h);
    return r;
}

bool Green(QRgb p) { return qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80; }

int GreenPixels(const QImage& key) {
    int count = 0;
    for (int y = 0; y < key.height(); ++y)
        for (int x = 0; x < key.width(); ++x) count += Green(key.pixel(x, y));
    return count;
}

// The largest difference of a colour channel between two pictures of one size (the skin's pictures are JPEG:
// two faces alike still differ a little).
int MaxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

QImage Corner(const QImage& key) {
    return key.copy(key.width() - kFrameInset - kCornerWidth, key.height() - kFrameInset - kCornerHeight, kCornerWidth,
                    kCornerHeight);
}

class KeyMapProcessTest : public test::ProgramOnDisplayTest<180, 220> {
protected:
    // The keyboard as the program finds it: profile 0 with key A sending what B sends by default and the per-key
    // effect chosen; the per-user files with the lighting panel open and key A's colour green in the shown mode.
    void PrepareKeyboardAndUserFiles() {
        sim::SimMemory memory = sim::FactoryMemory();
        std::copy_n(memory.defaultMatrix.begin() + kPositionB * kEntry, kEntry,
                    memory.keyBlocks.begin() + kPositionA * kEntry);
        memory.lighting[0] = kPerKeyEffect;  // profile 0's record, effect code at +0
        test::WriteBytes(root_ / "sim-state", sim::SerializeMemory(memory));

        const fs::path folder = root_ / "data" / "Morvane";
        const UserColourFiles files{folder, folder / "wskb.ini", folder / "UserDengColor_",
                                    fs::path(TESSEL_OUTPUT_DIR) / "Skins" / "UserDengColor_3.userd"};
        ASSERT_TRUE(EnsureUserDataFolder(files));
        ASSERT_TRUE(WritePanelState(files, 0, 1));
        ASSERT_TRUE(WriteKeyColour(files, 0, ReadPresentMode(files, 0), kLedA, kGreen, 0));
    }

    void StartProgram() {
        program_ = test::Spawn({std::string(TESSEL_OUTPUT_DIR) + "/tessel", "--simulate"},
                               test::ProgramEnvironment(root_, display_), (root_ / "program.log").string());
        ASSERT_TRUE(Eventually([&] { return !WindowIds().empty(); })) << test::ReadText(root_ / "program.log");
    }

    std::string WindowIds() const {
        return test::ProgramWindows(display_, program_, kMainCaption);
    }
    // The main window's top left corner on the screen.
    std::optional<std::pair<int, int>> WindowOrigin() const {
        const std::string id = WindowIds().substr(0, WindowIds().find('\n'));
        const std::string geometry = Output("DISPLAY=" + display_ + " xdotool getwindowgeometry " + id);
        int x = 0, y = 0;
        const std::size_t at = geometry.find("Position: ");
        if (at == std::string::npos || std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y) != 2)
            return std::nullopt;
        return std::make_pair(x, y);
    }
    // A screenshot of the whole screen.
    QImage Screen() const {
        const fs::path file = root_ / "screen.png";
        fs::remove(file);
        const std::string command =
            "DISPLAY=" + display_ + " " + TESSEL_SCREEN_GRAB + " " + file.string() + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
        return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    }
    QImage Key(const QImage& screen, std::pair<int, int> origin, const char* key) const {
        const Rect r = SkinRect(key);
        return screen.copy(origin.first + r.x, origin.second + r.y, r.w, r.h);
    }
    int VisibleWindows() const {
        const std::string ids = Output("DISPLAY=" + display_ + " xdotool search --all --onlyvisible --pid " +
                                       std::to_string(program_) + " '' 2>/dev/null");
        return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
    }
};

TEST_F(KeyMapProcessTest, TheMapShowsWhatARemappedKeyDoesAndEachKeysColour) {
    PrepareKeyboardAndUserFiles();
    StartProgram();
    const std::optional<std::pair<int, int>> origin = WindowOrigin();
    ASSERT_TRUE(origin.has_value());

    // Drawn once the arrival's reads have ended: key A in green, the keyboard holding green for it.
    QImage screen;
    ASSERT_TRUE(Eventually([&] {
        screen = Screen();
        return !screen.isNull() && GreenPixels(Key(screen, *origin, kKeyA)) > 0;
    })) << "key A is not drawn green\n"
        << test::ReadText(root_ / "program.log");
    screen.save(QString::fromStdString((root_ / "map.png").string()));
    const std::optional<sim::SimMemory> memory = sim::DeserializeMemory(test::ReadBytes(root_ / "sim-state"));
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->colours[kLedA * 3 + 1], 0xFF) << "the keyboard holds key A in green";
    EXPECT_EQ(GreenPixels(Key(screen, *origin, kKeyS)), 0) << "key S keeps the template's colour";

    // The remapped key's corner carries its second caption; two keys left alone look alike there.
    EXPECT_LT(MaxDifference(Corner(Key(screen, *origin, kKeyS)), Corner(Key(screen, *origin, kKeyD))), kAlike);
    EXPECT_GT(MaxDifference(Corner(Key(screen, *origin, kKeyA)), Corner(Key(screen, *origin, kKeyS))), kDifferent);

    // Resting the pointer on key A brings up its tooltip.
    const int before = VisibleWindows();
    const Rect a = SkinRect(kKeyA);
    ASSERT_TRUE(XdoTool("mousemove " + std::to_string(origin->first + a.x + a.w / 2) + " " +
                        std::to_string(origin->second + a.y + a.h / 2)));
    EXPECT_TRUE(Eventually([&] { return VisibleWindows() > before; }, 5s)) << "no tooltip over key A";
}

}  // namespace
}  // namespace tessel
