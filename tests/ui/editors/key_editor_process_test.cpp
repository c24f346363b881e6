// The key editor in the running program on a virtual X display, driven by real key and mouse events through
// xdotool: a key typed into the single-key page, and a macro recorded from the keyboard, reach the simulated
// keyboard after the main window's OK. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/text_source.h"
#include "config/configuration_image.h"
#include "config/key_codes.h"
#include "config/macro_area.h"
#include "portmux/sim/sim_keyboard.h"
#include "tests/support/process_helpers.h"
#include "tests/support/program_on_display.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The main window's caption in the installed English texts, and the key editor's.
constexpr const char* kMainCaption = "Tessel Keyboard Center";
constexpr const char* kEditorCaption = "Macro";
// Centres of controls, from the installed layout files: the main window's key A (KEY_01E), macro button
// (FUNC_MACRO, which opens the editor for G9's macro) and OK (CONTROL_OK); the editor's Apply, OK, new-macro and
// record buttons.
constexpr const char* kKeyA = "157 272";
constexpr const char* kMacroButton = "526 71";
constexpr const char* kMainOk = "754 397";
constexpr const char* kEditorApply = "286 431";
constexpr const char* kEditorOk = "390 431";
constexpr const char* kNewMacro = "344 165";
constexpr const char* kRecord = "467 167";
// LED positions of keys A and B in the simulated keyboard's default matrix; 3 bytes per entry.
constexpr std::size_t kPositionA = 61, kPositionB = 86, kEntry = 3;

using test::Eventually;

class KeyEditorProcessTest : public test::ProgramOnDisplayTest<140, 180> {
protected:
    void SetUp() override {
        ProgramOnDisplayTest::SetUp();
        if (IsSkipped()) return;
        program_ = test::Spawn({std::string(TESSEL_OUTPUT_DIR) + "/tessel", "--simulate"},
                               test::ProgramEnvironment(root_, display_), (root_ / "program.log").string());
        // The keyboard's first arrival opens the main window.
        ASSERT_TRUE(Eventually([&] { return Viewable(kMainCaption); })) << test::ReadText(root_ / "program.log");
    }

    // Whether a mapped window with this name belongs to the program.
    bool Viewable(const std::string& name) const {
        return !test::ProgramWindows(display_, program_, name).empty();
    }
    // A click at a point of the program's window with this name.
    bool ClickIn(const std::string& window, const std::string& point) const {
        return XdoTool("search --all --onlyvisible --pid " + std::to_string(program_) + " --name '^" + window +
                       "$' mousemove --window %1 " + point + " click 1") &&
               (std::this_thread::sleep_for(150ms), true);
    }
    // Opens the editor by clicking a key or the macro button of the main window; a click that comes while the window is still
    // settling on the display is clicked again.
    bool OpenEditorAt(const std::string& key) const {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!ClickIn(kMainCaption, key)) return false;
            if (Eventually([&] { return Viewable(kEditorCaption); }, 3s)) return true;
        }
        return false;
    }
    // Clicks the editor's OK, then the main window's OK, which sends the edits and hides the window.
    void ApplyThroughBothOks() const {
        ASSERT_TRUE(ClickIn(kEditorCaption, kEditorOk));
        ASSERT_TRUE(Eventually([&] { return !Viewable(kEditorCaption); }));
        ASSERT_TRUE(ClickIn(kMainCaption, kMainOk));
        ASSERT_TRUE(Eventually([&] { return !Viewable(kMainCaption); })) << "OK applies and hides the window";
    }
    std::optional<sim::SimMemory> KeyboardMemory() const {
        return sim::DeserializeMemory(test::ReadBytes(root_ / "sim-state"));
    }
};

TEST_F(KeyEditorProcessTest, ATypedKeyIsCapturedAndOkSendsTheRemappedKeyBlock) {
    ASSERT_TRUE(OpenEditorAt(kKeyA));
    ASSERT_TRUE(XdoTool("key b"));
    ASSERT_TRUE(ClickIn(kEditorCaption, kEditorApply));
    ApplyThroughBothOks();
    // Profile 0's key A now sends what key B sends by default.
    EXPECT_TRUE(Eventually([&] {
        const std::optional<sim::SimMemory> memory = KeyboardMemory();
        return memory && std::equal(memory->keyBlocks.begin() + kPositionA * kEntry,
                                    memory->keyBlocks.begin() + (kPositionA + 1) * kEntry,
                                    memory->defaultMatrix.begin() + kPositionB * kEntry);
    })) << test::ReadText(root_ / "program.log");
}

TEST_F(KeyEditorProcessTest, AMacroRecordedFromTheKeyboardReachesTheMacroArea) {
    ASSERT_TRUE(OpenEditorAt(kMacroButton));
    ASSERT_TRUE(ClickIn(kEditorCaption, kNewMacro));
    ASSERT_TRUE(ClickIn(kEditorCaption, kRecord));
    ASSERT_TRUE(XdoTool("keydown a sleep 0.2 keyup a"));
    ASSERT_TRUE(ClickIn(kEditorCaption, kRecord));
    ApplyThroughBothOks();

    class NoTexts : public TextSource {
        std::string Lookup(TextSection, std::string_view) const override { return {}; }
    } texts;
    std::vector<MacroRecord> macros;
    EXPECT_TRUE(Eventually([&] {
        const std::optional<sim::SimMemory> memory = KeyboardMemory();
        return memory && ImportMacroArea(macros, memory->macroArea, texts) == 1;
    })) << test::ReadText(root_ / "program.log");
    ASSERT_EQ(macros.size(), 1u);
    // Without the record-delay option every pause is 50 ms; the last step has none.
    ASSERT_EQ(macros[0].stepCount, 2);
    EXPECT_EQ(macros[0].steps[0].keyCode, 0x1E);
    EXPECT_EQ(macros[0].steps[0].action, kActionPress);
    EXPECT_EQ(macros[0].steps[0].delay, 50u);
    EXPECT_EQ(macros[0].steps[1].keyCode, 0x1E);
    EXPECT_EQ(macros[0].steps[1].action, kActionRelease);
    EXPECT_EQ(macros[0].steps[1].delay, 0u);
}

}  // namespace
}  // namespace tessel
