// The main window's lighting panel against the in-process simulated keyboard on the offscreen platform: what each
// control writes to the keyboard, which controls each effect shows, and per-key painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "base/memory_settings_store.h"
#include "config/image_file.h"
#include "device/command_report.h"
#include "device/command_set.h"
#include "lighting/effect_table.h"
#include "profiles/light_mode_file.h"
#include "tests/support/fakes.h"
#include "tests/support/lighting_changes.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/sim_link.h"
#include "ui/framework/private_messages.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/profile_bar.h"
#include "tests/ui/main/sim_keyboard_window.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {
namespace {

constexpr int kKeyA = 1058;      // LED 61
constexpr int kG6 = 1140;        // no LED
constexpr int kRightWin = 1087;  // no LED
constexpr int kD1 = 1016;        // no map entry
// The colour of an LED takes three bytes, so this key's colour starts 61 * 3 = 183 bytes into the
// bank of a user mode.
constexpr std::size_t kLedOfA = 61;

// One report the keyboard received: its command, address and the data bytes its length names.
struct Received {
    // The members are compared in full by the defaulted equality, so a test can match a whole
    // sequence of reports with one EXPECT_EQ on vectors.
    uint8_t command;
    uint16_t address;
    std::vector<uint8_t> data;
    bool operator==(const Received&) const = default;
};

// gtest finds this operator by argument-dependent lookup and uses it to print a mismatch. The
// bytes are widened to int because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const Received& r) {
    out << "{command " << int(r.command) << ", address " << r.address << ", data";
    for (uint8_t b : r.data) out << ' ' << int(b);
    return out << '}';
}

// The codes are kept as raw bytes because that is how a report carries its command, so they
// compare directly with the bytes received.
constexpr auto kBegin = static_cast<uint8_t>(CommandCode::BeginUpdate);
constexpr auto kEnd = static_cast<uint8_t>(CommandCode::EndUpdate);
constexpr auto kWriteLighting = static_cast<uint8_t>(CommandCode::WriteLighting);
constexpr auto kWriteColours = static_cast<uint8_t>(CommandCode::WriteKeyColours);

const QColor kThumb3(0, 200, 0);
const QColor kThumb5(200, 0, 0);

// Opens the window on the simulated keyboard and lets it arrive, so that each test starts with the
// lighting state read. A test then calls Mark, acts through the controls and compares SinceMark
// with expected reports built by Lighting and Bracket. The other direction uses SetRecordByte to
// alter the keyboard's memory and KeyboardChangedItsLighting to make the window read it.
class LightingPanelTest : public test::SimKeyboardWindowTest {
protected:
    // The thumb pictures and the text lookup are in place before the window opens. OpenWindow may
    // fail fatally, and without the wrapping assertion SetUp would carry on with a window that was
    // not opened properly.
    void SetUp() override {
        MainWindowServices services = WindowServices();
        // Two slider thumbs, told apart by their colour.
        test::SaveImage(dir_, "Skins/3.bmp", test::Solid(4, 4, kThumb3));
        test::SaveImage(dir_, "Skins/5.bmp", test::Solid(4, 4, kThumb5));
        // Effect names come out as "mode 3" for key "3", while every other section returns the
        // bare key. The tests of the effect list compare against these names, and the type-ahead
        // test needs them all to begin with "mode".
        services.lookup = [](TextSection section, std::string_view key, int) {
            return (section == TextSection::Mode ? "mode " : "") + std::string(key);
        };
        ASSERT_NO_FATAL_FAILURE(OpenWindow(std::move(services)));
        // The tests that prepare user mode files write them into this directory, so it has to
        // exist before they run.
        std::filesystem::create_directories(dir_.Path() / "Morvane");
        window_->ConnectKeyboard(SimConnection());
        Arrive();
    }

    // Delivers the message that announces the keyboard and requires that its lighting was read. A
    // test that writes user mode files calls it a second time, because SetUp's arrival came before
    // those files existed.
    void Arrive() {
        window_->OnPrivateMessage(static_cast<uint32_t>(PrivateMessage::Prof), kTagProf, 0);
        Settle();
        ASSERT_TRUE(Panel().State().has_value());
    }
    LightingPanel& Panel() { return window_->Lighting(); }
    LightingControls& Controls() { return Panel().Controls(); }

    // The reports received from now on.
    void Mark() {
        // Settling first lets the reports of earlier actions come in before they are counted.
        // Otherwise a late one would be taken for the result of the action under test.
        Settle();
        std::lock_guard lock(sim_.keyboard.Lock());
        mark_ = sim_.keyboard.Received().size();
    }
    // Returns the reports from the mark to the end and leaves the mark where it is. A second call
    // without a new Mark therefore returns the earlier reports again, together with whatever has
    // followed.
    std::vector<Received> SinceMark() {
        Settle();
        std::lock_guard lock(sim_.keyboard.Lock());
        std::vector<Received> out;
        const auto& all = sim_.keyboard.Received();
        for (std::size_t i = mark_; i < all.size(); ++i) {
            const Report& r = all[i];
            // The length byte could name more bytes than a report has room for, so it is capped to
            // keep the copy below inside the report.
            const std::size_t length = std::min<std::size_t>(r[kReportLengthOffset], kReportDataCapacity);
            // Data is kept for lighting and colour writes only. Other commands get an empty
            // vector, so that Received{kBegin, 0, {}} matches a begin report whatever its data
            // bytes hold.
            const bool carriesData =
                r[kReportCommandOffset] == kWriteLighting || r[kReportCommandOffset] == kWriteColours;
            out.push_back({r[kReportCommandOffset], ReportAddress(r),
                           carriesData ? std::vector<uint8_t>(r.begin() + kReportDataOffset,
                                                              r.begin() + kReportDataOffset + length)
                                       : std::vector<uint8_t>{}});
        }
        return out;
    }
    // A lighting write of bytes at offset of the shown profile's record.
    Received Lighting(std::size_t offset, std::vector<uint8_t> bytes) {
        // The address is worked out from the profile shown at the moment of the call: offset 3 is
        // address 3 for profile 0 and kLightingRecordSize + 3 for profile 1. A test that changes
        // the profile must build its expectations afterwards.
        return {kWriteLighting, static_cast<uint16_t>(Panel().Model().UiProfile() * kLightingRecordSize + offset),
                std::move(bytes)};
    }
    // Bracketed: begin, the writes, end.
    static std::vector<Received> Bracket(std::vector<Received> writes) {
        writes.insert(writes.begin(), Received{kBegin, 0, {}});
        writes.push_back({kEnd, 0, {}});
        return writes;
    }

    // Changes the keyboard's memory behind the window's back, without any notification. The window
    // shows the new value only after something makes it read the record again, such as
    // KeyboardChangedItsLighting.
    void SetRecordByte(int profile, std::size_t offset, uint8_t value) {
        std::lock_guard lock(sim_.keyboard.Lock());
        sim_.keyboard.Memory().lighting[profile * kLightingRecordSize + offset] = value;
    }
    // A lighting change made on the keyboard: read again and shown.
    void KeyboardChangedItsLighting() {
        window_->Sync().OnLightingChanged();
        Settle();
    }

    // An effect the keyboard does not offer gives -1, which is also the current index of a combo
    // box with nothing selected.
    int LineOf(int effect) { return LineOfEffect(Panel().Model().Lines(), effect).value_or(-1); }
    // The user picks a line of a list box (as a click in its drop-down does).
    void Pick(QComboBox& box, int line) {
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so the signal is emitted by hand after the index has moved.
        box.setCurrentIndex(line);
        emit box.activated(line);
        Settle();
    }
    void OpenPanel() {
        // The picture is a toggle: a click while the panel is open would close it, so it is
        // clicked only when the panel is closed.
        if (!Panel().IsOpen()) Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
        Settle();
        ASSERT_TRUE(Panel().IsOpen());
    }
    void ChooseEffect(int effect) {
        // Without this check a missing effect would pass line -1 to Pick and clear the selection.
        // The assertion leaves only this helper, so the calling test runs on after a failure.
        ASSERT_GE(LineOf(effect), 0) << "the keyboard lists effect " << effect;
        Pick(*Controls().effectList, LineOf(effect));
    }
    // Hands the window the slider's message directly, which lets a test repeat a position or use
    // an id that belongs to no slider, neither of which a key press on the slider would produce.
    void SliderMessage(int controlId, int position) {
        window_->OnPrivateMessage(static_cast<uint32_t>(PrivateMessage::SliderMoved), static_cast<uint32_t>(controlId),
                                  position);
        Settle();
    }
    // Asks isHidden and not isVisible, because isVisible is also false for a control whose parent
    // is not on screen, whatever the panel decided about the control itself.
    bool Shown(int controlId) {
        Settle();
        return !Controls().Control(controlId)->isHidden();
    }
    // The colour at the edge of a key button (its frame while painted).
    QColor FrameOf(int controlId) {
        // The frame is read from a rendering of the button, at pixel (1, 1). A 1 x 1 image has
        // only pixel (0, 0), which is why the button is enlarged before it is grabbed.
        Settle();
        CPngButton* button = window_->Keys().Button(controlId);
        button->resize(20, 20);  // the fixture's skin places every key at 1 x 1
        return button->grab().toImage().pixelColor(1, 1);
    }

    // Index into the keyboard's list of received reports. It is 0 until the first Mark, when
    // SinceMark would return everything since the window connected.
    std::size_t mark_ = 0;
};

// The shared table of lighting changes, each made through the window's controls from the factory state. The
// parameter is the row's index (gtest would print a row byte by byte).
class LightingPanelChangeTest : public LightingPanelTest, public testing::WithParamInterface<std::size_t> {
protected:
    static test::LightingChange Row(std::size_t index) { return test::LightingChanges().at(index); }

    // Turns a row into the user action on its control. What change.value means depends on the
    // control: an effect number, a level, a direction, a colour, a preset counted from 1 or a line
    // of the user mode list.
    void Make(const test::LightingChange& change) {
        LightingControls& c = Controls();
        switch (change.control) {
            case test::LightingControl::Effect: ChooseEffect(change.value); break;
            case test::LightingControl::Brightness: SliderMessage(lighting_id::kBrightnessSlider, change.value); break;
            // The speed slider runs backwards: its position is 5 minus the speed, so a row with
            // speed 3 sends position 2 and one with speed 0 sends position 5.
            case test::LightingControl::Speed: SliderMessage(lighting_id::kSpeedSlider, 5 - change.value); break;
            case test::LightingControl::Direction:
                if (change.value == kDirectionLeft)
                    c.directionLeft->Clicked(lighting_id::kDirectionLeftPicture);
                else
                    c.directionRight->Clicked(lighting_id::kDirectionRightPicture);
                break;
            // Colours are passed with red in the lowest byte: 0x0000FF is red, 0x00FF00 green and
            // 0xFF0000 blue.
            case test::LightingControl::Colour: c.breathingButton->Choose(static_cast<ColourRef>(change.value)); break;
            case test::LightingControl::Preset:
                // Preset values count from 1 and the array from 0, so value 1 clicks presets[0].
                c.presets[static_cast<std::size_t>(change.value - 1)]->Clicked(lighting_id::kPresets[0]);
                break;
            case test::LightingControl::UserMode: Pick(*c.userModeList, change.value); break;
        }
        Settle();
    }
};

// The panel is opened before the mark, so whatever opening it sends is not counted as part of the
// row's change.
TEST_P(LightingPanelChangeTest, WritesTheBytesOfTheSharedTable) {
    OpenPanel();
    Mark();
    const test::LightingChange row = Row(GetParam());
    Make(row);
    std::vector<Report> reports;
    {
        // The reports are copied in a scope of their own, so the keyboard's lock is released
        // before they are evaluated. Make has already settled the window, so the change has been
        // sent by then.
        std::lock_guard lock(sim_.keyboard.Lock());
        const auto& all = sim_.keyboard.Received();
        reports.assign(all.begin() + static_cast<std::ptrdiff_t>(mark_), all.end());
    }
    EXPECT_EQ(test::LightingWritesOf(reports), row.writes);
}

INSTANTIATE_TEST_SUITE_P(SharedTable, LightingPanelChangeTest,
                         testing::Range(std::size_t{0}, test::LightingChanges().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // gtest uses the row's name as the suffix of the test name, so the
                             // names in the table have to be unique and valid as test names.
                             return test::LightingChanges().at(info.param).name;
                         });

// The controls the shared table does not cover, and the update brackets: each action writes in one bracket of
// its own (BeginUpdate, its writes, EndUpdate).
TEST_F(LightingPanelTest, EachFurtherControlWritesExactlyItsBytesAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> change;
        // Each inner vector holds the writes of one bracket, so an action that makes two separate
        // changes lists two vectors.
        std::vector<std::vector<Received>> brackets;
    };
    OpenPanel();
    // The rows run in order on one window and build on each other: the multicolour flag at offset
    // 4 is set by one row and cleared by the next. An effect can stand for a code plus a
    // direction, as with effect 6, which writes code 2 at offset 0 and 0xFF at offset 3. The
    // expected addresses are fixed here, before the first row runs.
    const Case cases[] = {
        {"effect 6 from the list", [&] { ChooseEffect(6); }, {{Lighting(0, {2}), Lighting(3, {0xFF})}}},
        {"reactive colour green",
         [&] { Controls().reactiveButton->Choose(0x00FF00); },
         {{Lighting(4, {0}), Lighting(5, {0, 255, 0})}}},
        {"breathing multicolour picture sets the flag",
         [&] { Controls().breathingMulticolour->Clicked(1156); },
         {{Lighting(4, {1})}}},
        {"reactive multicolour picture clears it again",
         [&] { Controls().reactiveMulticolour->Clicked(1175); },
         {{Lighting(4, {0})}}},
        {"grid picture blue", [&] { Controls().grid[3]->Clicked(1197); }, {{Lighting(17, {3})}}},
        {"single palette line 2", [&] { Pick(*Controls().palettes[0], 2); }, {{Lighting(10, {2})}}},
        {"light 6 palette line 7 (cyan)", [&] { Pick(*Controls().palettes[6], 7); }, {{Lighting(9, {7})}}},
        {"effect 18 from the list, then its right picture",
         [&] {
             // Two user actions, hence two brackets: the choice writes code 18 alone and the
             // picture then writes direction 0 alone.
             ChooseEffect(18);
             Controls().directionRight->Clicked(lighting_id::kDirectionRightPicture);
         },
         {{Lighting(0, {18})}, {Lighting(3, {0})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        c.change();
        // The brackets are flattened into one sequence; the last row becomes begin, write, end,
        // begin, write, end. Comparing the complete list also catches an extra report or a wrong
        // order.
        std::vector<Received> expected;
        for (const std::vector<Received>& writes : c.brackets) {
            const std::vector<Received> bracket = Bracket(writes);
            expected.insert(expected.end(), bracket.begin(), bracket.end());
        }
        EXPECT_EQ(SinceMark(), expected);
    }
    // The pictures left by the last row: with direction 0 the right one is in its pressed form and
    // the left one in its plain form.
    EXPECT_EQ(Controls().directionLeft->PictureName(), QStringLiteral("kuosan"));
    EXPECT_EQ(Controls().directionRight->PictureName(), QStringLiteral("julongdown"));
}

// Only a choice in the list's popup changes the effect: keys that step through the closed list, type-ahead and
// the wheel leave it, and the keyboard, as they were.
TEST_F(LightingPanelTest, TheEffectListChangesOnlyOnADeliberateChoice) {
    OpenPanel();
    ChooseEffect(5);
    QComboBox& list = *Controls().effectList;
    // With more than two lines there is always another line to move to, so an index that stays put
    // shows that the input was ignored.
    ASSERT_GT(list.count(), 2);
    list.setFocus();
    Mark();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End,
                              Qt::Key_PageUp, Qt::Key_PageDown})
        QTest::keyClick(&list, key);
    QTest::keyClicks(&list, QStringLiteral("mode"));  // type-ahead: every line's name starts so
    // A delta of 120 is one notch of a common wheel, so this turns one notch up, one down and then
    // two down.
    for (const int delta : {120, -120, -240}) {
        QWheelEvent wheel(QPointF(2, 2), list.mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list, &wheel);
    }
    EXPECT_EQ(list.currentIndex(), LineOf(5));
    // The mark is not moved here, so the check after the next choice covers the same stretch and
    // its reports can only come from that choice.
    EXPECT_TRUE(SinceMark().empty());
    EXPECT_EQ(Panel().Model().SelectedEffect(), 5);

    ChooseEffect(3);  // a line chosen in the popup
    EXPECT_EQ(Panel().Model().SelectedEffect(), 3);
    EXPECT_FALSE(SinceMark().empty());
}

// Command 32784 reads the lighting state and the effect list from the keyboard again and names the effects anew.
TEST_F(LightingPanelTest, TextRefreshReadsTheLightingAndTheEffectListAgain) {
    const int linesBefore = Controls().effectList->count();
    // One effect is taken away below and the first line's name is checked afterwards, so at least
    // two are needed.
    ASSERT_GT(linesBefore, 1);
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        // Both edits are made in memory without telling the window, so only a fresh read can
        // reveal them. The last effect is found by walking the list backwards over its zero
        // entries to the first non-zero number, which is then set to zero.
        sim::SimMemory& m = sim_.keyboard.Memory();
        m.lighting[Panel().Model().UiProfile() * kLightingRecordSize + kLightBrightness] = 2;
        // The keyboard stops offering its last effect.
        const auto list = m.settings.begin() + kSettingsEffectList;
        *std::find_if(std::make_reverse_iterator(list + kEffectListSize), std::make_reverse_iterator(list),
                      [](uint8_t number) { return number != 0; }) = 0;
    }
    // This is the only trigger in the test: no lighting notification is sent, so the new
    // brightness and the shorter list must come from the command itself.
    window_->OnCommand(command_id::kTextRefresh);
    Settle();
    ASSERT_TRUE(Panel().State().has_value());
    EXPECT_EQ(Panel().State()->brightness, 2);
    EXPECT_EQ(Controls().effectList->count(), linesBefore - 1);
    const int first = Panel().Model().Lines().numbers[0];
    EXPECT_EQ(Controls().effectList->itemText(0), QStringLiteral("mode %1").arg(first));
}

// On arrival every user mode of every profile flags exactly the keys of its base colour, the shown profile's and
// the others'; a profile shown later finds its flags so.
TEST_F(LightingPanelTest, ArrivalFlagsTheKeysOfTheBaseColourInEveryProfile) {
    // Points the file functions at the directory made in SetUp, so that the test can prepare what
    // the next arrival reads and look at what it wrote back.
    const UserColourFiles files{dir_.Path() / "Morvane", dir_.Path() / "Morvane" / "wskb.ini",
                                dir_.Path() / "Morvane" / "UserDengColor_", dir_.Path() / "none"};
    constexpr uint32_t kGreen = 0x00FF00, kBlue = 0xFF0000;
    // Profile 2, mode 3 (neither shown nor present): A has the base colour but no flag, Esc a flag but another
    // colour.
    ASSERT_TRUE(WriteModeTools(files, 2, 3, ModeTools{kToolBaseColour, kGreen, kBlue}));
    // The base colour is the second value of ModeTools, here green. The key gets that colour with
    // flag 0, and LED 0 gets blue with flag 1, so arrival has to correct one flag in each
    // direction.
    ASSERT_TRUE(WriteKeyColour(files, 2, 3, kLedOfA, kGreen, 0));
    ASSERT_TRUE(WriteKeyColour(files, 2, 3, 0, kBlue, 1));
    // Profile 1 in mode 1 with the base colour blue: A blue and unflagged.
    ASSERT_TRUE(WritePresentMode(files, 1, 1));
    // The two colours are swapped against profile 2, so blue is the base colour here and a blue
    // key has to be flagged.
    ASSERT_TRUE(WriteModeTools(files, 1, 1, ModeTools{kToolBaseColour, kBlue, kGreen}));
    ASSERT_TRUE(WriteKeyColour(files, 1, 1, kLedOfA, kBlue, 0));

    Arrive();
    EXPECT_EQ(ReadKeyColour(files, 2, 3, kLedOfA), (KeyColour{kGreen, 1}));
    EXPECT_EQ(ReadKeyColour(files, 2, 3, 0), (KeyColour{kBlue, 0}));
    EXPECT_EQ(ReadKeyColour(files, 2, 3, 1).flag, 0) << "a key never painted is red, not the base colour";
    EXPECT_EQ(ReadKeyColour(files, 1, 1, kLedOfA), (KeyColour{kBlue, 1}));
    // Profile 1 is not the one shown, so this checks that the model holds the corrected flags of
    // the other profiles as well as the files.
    EXPECT_TRUE(Panel().Model().BaseColoured(1, static_cast<int>(kLedOfA)));
    EXPECT_FALSE(Panel().Model().BaseColoured(1, 0));
}

TEST_F(LightingPanelTest, SlidersWriteOnlyWhenTheValueChanges) {
    OpenPanel();
    CBitmapSlider& brightness = *Controls().brightness;
    EXPECT_EQ(brightness.Position(), 5);
    Mark();
    // The slider starts at 5, its end, so the key cannot move it. The message that follows repeats
    // the value already set, which must not be written either.
    QTest::keyClick(&brightness, Qt::Key_Right);  // already at the end
    SliderMessage(lighting_id::kBrightnessSlider, 5);
    EXPECT_TRUE(SinceMark().empty());

    QTest::keyClick(&brightness, Qt::Key_Left);
    SliderMessage(lighting_id::kBrightnessSlider, 4);  // the same position again
    QTest::keyClick(&brightness, Qt::Key_Right);
    // Four actions leave two brackets: the step down to 4 and the step back up to 5. The repeated
    // message with position 4 between them adds nothing.
    EXPECT_EQ(SinceMark(), [&] {
        auto writes = Bracket({Lighting(1, {4})});
        auto back = Bracket({Lighting(1, {5})});
        writes.insert(writes.end(), back.begin(), back.end());
        return writes;
    }());

    Mark();
    SliderMessage(lighting_id::kSpeedSlider, 2);  // speed 3 is position 2
    SliderMessage(1177, 4);                       // not a slider
    EXPECT_TRUE(SinceMark().empty());
    // Position 5 is speed 5 - 5 = 0, written at offset 2. The thumb picture goes by the position
    // and not by the speed, so 5.bmp is expected.
    SliderMessage(lighting_id::kSpeedSlider, 5);
    EXPECT_EQ(SinceMark(), Bracket({Lighting(2, {0})}));
    EXPECT_EQ(Controls().speed->Thumb().pixelColor(0, 0), kThumb5) << "speed 0 sits at 5 and shows 5.bmp";
    SliderMessage(lighting_id::kBrightnessSlider, 3);
    EXPECT_EQ(Controls().brightness->Thumb().pixelColor(0, 0), kThumb3);
}

TEST_F(LightingPanelTest, ThePanelShowsTheGroupsOfTheEffectAndHidesEverythingWhenClosed) {
    using namespace lighting_id;
    struct Case {
        const char* name;
        int effect;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // The rows run one after another on the open panel, so each choice must also hide what the
    // effect before it had shown. A row names only the controls that tell its effect apart, not
    // everything on the panel.
    const Case cases[] = {
        {"effect 17: grid pictures, no speed", 17, {kEffectList, kBrightnessSlider, 1194, 1197}, {kSpeedSlider}},
        {"effect 18: direction, no speed", 18, {kDirectionLeftPicture, kDirectionRightPicture}, {kSpeedSlider, 1194}},
        {"effect 5: six light palettes and the user modes with their colours and tools",
         5,
         {1224, 1229, 1199, 1205, kUserModeList, kUserColourButton, kBaseColourButton, lighting_id::kToolUserColour,
          lighting_id::kToolBaseColour},
         {kSpeedSlider, kSinglePalette}},
        {"effect 3: single palette and colour label", 3, {kSinglePalette, kReactiveLabel}, {kReactiveButton}},
        {"effect 16: reactive colour group", 16, {kReactiveLabel, kReactiveButton, kReactiveMulticolour}, {}},
        {"effect 15 from the list: no breathing group", 15, {kSpeedSlider}, {kBreathingButton}},
        {"effect 10: breathing group", 10, {kBreathingButton, kBreathingMulticolour}, {kUserModeList}},
    };
    OpenPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseEffect(c.effect);
        for (int id : c.shown) EXPECT_TRUE(Shown(id)) << id;
        for (int id : c.hidden) EXPECT_FALSE(Shown(id)) << id;
    }

    // Code 15 gives two different results: chosen from the list it hides the breathing group, as a
    // row above checks, but read from the keyboard it shows the group.
    SetRecordByte(0, 0, 15);
    KeyboardChangedItsLighting();
    EXPECT_TRUE(Shown(kBreathingButton)) << "after a refresh with code 15 the breathing group is shown";

    Controls().panelPicture->Clicked(kPanelPicture);
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_EQ(Controls().panelPicture->PictureName(), QStringLiteral("dengup"));
    // A refresh decides anew which groups belong to the effect, and with the panel closed it must
    // not bring any of them back.
    KeyboardChangedItsLighting();
    for (int id : {kEffectList, kBrightnessSlider, kSpeedSlider, kBreathingButton})
        EXPECT_FALSE(Shown(id)) << id << " with the panel closed";
}

TEST_F(LightingPanelTest, AKeyboardSideLightingChangeDuringApplyIsReadOnceApplyHasFinished) {
    // Code 2 with direction 0 selects effect 2, a known line to compare with while Apply is
    // running.
    SetRecordByte(0, 0, 2);
    SetRecordByte(0, 3, 0);
    KeyboardChangedItsLighting();
    ASSERT_EQ(Controls().effectList->currentIndex(), LineOf(2));

    // While Apply holds the device link on the model's worker the window thread does not wait for it: the re-read
    // waits there, behind the Apply.
    {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.image->Block(0)[0x1E].kind = 1;
    }
    window_->SetChangesPending(true);
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        // The delay on the keyboard stretches Apply, so that the change below arrives while it is
        // still running.
        sim_.keyboard.Faults().latency = std::chrono::milliseconds(5);
    }
    // The spy is attached before Apply starts, so the finished signal cannot be missed.
    QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
    window_->ApplyChanges();
    // The direction byte is still 0, and code 4 with direction 0 is effect 7, the line expected at
    // the end.
    SetRecordByte(0, 0, 4);
    window_->Sync().OnLightingChanged();
    // Runs the events that are ready and returns without waiting for Apply, so the next check sees
    // the window in the middle of it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Controls().effectList->currentIndex(), LineOf(2)) << "nothing read while Apply runs";
    ASSERT_TRUE(finished.wait(10000));
    Settle();
    EXPECT_EQ(Controls().effectList->currentIndex(), LineOf(7)) << "read as soon as Apply has finished";
}

TEST_F(LightingPanelTest, ARefreshSelectsTheLineOfTheCodeAndDirection) {
    struct Case {
        const char* name;
        uint8_t code, direction;
        int selectedEffect;  // 0: no line
        QString left, right;
    };
    // The order of the rows matters. Direction 5 matches neither 0 nor 0xFF, so the third row
    // keeps the line and pictures left by the second; after the first row it would keep effect 6.
    // Where the direction is 0xFF the left picture is the pressed one, where it is 0 the right
    // one.
    const Case cases[] = {
        {"code 2, 0xFF: effect 6", 2, 0xFF, 6, "leftdown", "rightup"},
        {"code 2, 0: effect 2", 2, 0, 2, "leftup", "rightdown"},
        {"code 2, 5: the line stays", 2, 5, 2, "leftup", "rightdown"},
        {"code 4, 0: effect 7", 4, 0, 7, "leftup", "rightdown"},
        {"code 18, 0xFF: spread pictures", 18, 0xFF, 18, "kuosandown", "julong"},
        {"code 12, 0: up and down pictures", 12, 0, 12, "upup", "downdown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bytes are set before the single refresh, because code and direction are only
        // meaningful as a pair.
        SetRecordByte(0, 0, c.code);
        SetRecordByte(0, 3, c.direction);
        KeyboardChangedItsLighting();
        EXPECT_EQ(Controls().effectList->currentIndex(), LineOf(c.selectedEffect));
        EXPECT_EQ(Controls().directionLeft->PictureName(), c.left);
        EXPECT_EQ(Controls().directionRight->PictureName(), c.right);
    }
    // A keyboard that offers effects 1, 2 and 3 only: code 9 has no line.
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        auto& settings = sim_.keyboard.Memory().settings;
        // Zero entries count as empty places, so clearing the list and filling the first three
        // leaves a list of exactly three lines.
        std::fill(settings.begin() + kSettingsEffectList, settings.begin() + kSettingsEffectList + kEffectListSize, 0);
        settings[kSettingsEffectList] = 1;
        settings[kSettingsEffectList + 1] = 2;
        settings[kSettingsEffectList + 2] = 3;
    }
    SetRecordByte(0, 0, 9);
    KeyboardChangedItsLighting();
    EXPECT_EQ(Controls().effectList->count(), 3);
    EXPECT_EQ(Controls().effectList->itemText(2), QStringLiteral("mode 3"));
    EXPECT_EQ(Controls().effectList->currentIndex(), -1);
}

TEST_F(LightingPanelTest, SettingsThatCannotBeReadLeaveTheListEmptyAndTheStateAsItWas) {
    OpenPanel();
    ChooseEffect(17);
    // A copy, taken before the failing read, so that the comparison below is not made against the
    // very object the refresh might have changed.
    const DecodedLighting before = *Panel().State();
    {
        std::lock_guard lock(sim_.keyboard.Lock());
        // Only the reading of the settings fails. The lighting record could still be read, yet the
        // new brightness must not be shown: a refresh that cannot complete changes no part of the
        // state.
        sim_.keyboard.Faults().failCommand = static_cast<uint8_t>(CommandCode::ReadSettings);
    }
    SetRecordByte(0, 1, 1);  // would be read as brightness 1
    KeyboardChangedItsLighting();
    EXPECT_EQ(Controls().effectList->count(), 0);
    EXPECT_EQ(Controls().effectList->currentIndex(), -1);
    EXPECT_EQ(*Panel().State(), before);
    EXPECT_EQ(Controls().brightness->Position(), 5);
}

// The panel opens on the keyboard's active profile; when the switch is refused (the key editor is open) it stays
// closed, so a key click keeps its ordinary meaning and paints nothing.
TEST_F(LightingPanelTest, APanelWhoseProfileSwitchIsRefusedStaysClosed) {
    // An open editor makes the window refuse the profile switch. The same click succeeds once this
    // is false again, so the refusal leaves nothing behind that blocks the panel.
    editorOpen_ = true;
    Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_EQ(Controls().panelPicture->PictureName(), QStringLiteral("dengup"));
    EXPECT_TRUE(Controls().effectList->isHidden());
    EXPECT_FALSE(prompt_.messages.empty()) << "the refusal is reported";

    editorOpen_ = false;
    Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
    EXPECT_TRUE(Panel().IsOpen());
    EXPECT_EQ(Controls().panelPicture->PictureName(), QStringLiteral("dengdown"));
    EXPECT_FALSE(Controls().effectList->isHidden());
}

TEST_F(LightingPanelTest, ARefreshShowsTheStateOnEveryControl) {
    // All bytes are set first and read by one refresh. Each differs from what its control is meant
    // to show by default or needs a conversion, such as speed 5 at position 5 - 5 = 0 and the
    // out-of-range report rate and grid colour.
    SetRecordByte(0, 1, 2);   // brightness
    SetRecordByte(0, 2, 5);   // speed 5: position 0
    SetRecordByte(0, 4, 1);   // multicolour
    SetRecordByte(0, 10, 6);  // single palette
    SetRecordByte(0, 9, 7);   // light 6
    SetRecordByte(0, 15, 9);  // report rate 9 reads as 3
    SetRecordByte(0, 17, 7);  // grid colour 7 shows red
    KeyboardChangedItsLighting();
    LightingControls& c = Controls();
    EXPECT_EQ(c.brightness->Position(), 2);
    EXPECT_EQ(c.speed->Position(), 0);
    // Both effect groups show the one flag at offset 4, so their two pictures change together.
    EXPECT_EQ(c.reactiveMulticolour->PictureName(), QStringLiteral("sjsdown"));
    EXPECT_EQ(c.breathingMulticolour->PictureName(), QStringLiteral("sjsdown"));
    EXPECT_EQ(c.palettes[0]->currentIndex(), 6);
    EXPECT_EQ(c.palettes[6]->currentIndex(), 7);
    EXPECT_EQ(window_->Profiles().MarkedReportRate(), 3);
    EXPECT_EQ(c.grid[0]->PictureName(), QStringLiteral("hongok"));
    EXPECT_EQ(c.grid[3]->PictureName(), QStringLiteral("lan"));
    EXPECT_EQ(c.reactiveButton->Colour(), 0x0000FFu) << "the factory's primary colour is red";
}

TEST_F(LightingPanelTest, TheActiveProfilesButtonShowsItsLightingClosesThePanelAndSwitchesNothing) {
    OpenPanel();
    ASSERT_EQ(Panel().Model().UiProfile(), 0);
    // No notification follows, so the slider can reach 2 only if the button itself makes the
    // window read the profile again.
    SetRecordByte(0, 1, 2);  // brightness 2, made on the keyboard
    Mark();
    window_->OnCommand(ProfileBar::kProfileButtons[0]);
    Settle();
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_EQ(Controls().panelPicture->PictureName(), QStringLiteral("dengup"));
    EXPECT_EQ(Controls().brightness->Position(), 2) << "the profile's lighting was read again";
    // Reads are allowed here; what must be missing is a settings write, the command by which a
    // profile switch would show.
    for (const Received& r : SinceMark())
        EXPECT_NE(r.command, static_cast<uint8_t>(CommandCode::WriteSettings)) << "no profile switch";
}

TEST_F(LightingPanelTest, PresetsFillTheNumberBoxesWhichKeepTheirValuesWithinAByte) {
    OpenPanel();
    Controls().presets[2]->Clicked(1213);
    const auto& boxes = Controls().numberBoxes;
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("126"));
    EXPECT_EQ(boxes[2]->text(), QStringLiteral("255"));
    EXPECT_EQ(Controls().reactiveButton->Colour(), 0x0000FFu) << "the colour buttons keep their colour";

    Mark();
    // The box still holds the preset's 0 when 300 is typed, and it ends at 255, the largest value
    // of a byte.
    QTest::keyClicks(boxes[0], QStringLiteral("300"));
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("255"));
    // Cleared first, since otherwise the digits would be added to the 126 from the preset.
    boxes[1]->clear();
    QTest::keyClicks(boxes[1], QStringLiteral("12"));
    EXPECT_EQ(boxes[1]->text(), QStringLiteral("12"));
    EXPECT_TRUE(SinceMark().empty()) << "the number boxes send nothing";
}

// The user modes and painting: mode 2 is chosen, then key A painted with tool 1 and base colour green.
TEST_F(LightingPanelTest, PaintingSendsTheKeysColourToTheBankOfTheUserMode) {
    OpenPanel();
    ChooseEffect(5);
    Mark();
    Pick(*Controls().userModeList, 2);
    // The first bracket writes the mode number at offset 23. The fourth report already opens the
    // second bracket, which sends all colours of the mode: 4 + 9 chunks + 1 end gives the 14
    // reports required below.
    std::vector<Received> expected = {{kBegin, 0, {}}, Lighting(23, {2}), {kEnd, 0, {}}, {kBegin, 0, {}}};
    const std::vector<Received> sent = SinceMark();
    ASSERT_EQ(sent.size(), 4u + 9u + 1u);
    EXPECT_EQ(std::vector<Received>(sent.begin(), sent.begin() + 4), expected);
    for (std::size_t c = 0; c < 9; ++c) {
        EXPECT_EQ(sent[4 + c].command, kWriteColours);
        // Each mode has a bank of 512 bytes, so mode 2 starts at 1024. A chunk holds 18 keys of
        // three bytes, 54 in all, and the ninth begins at 1024 + 54 * 8 = 1456.
        EXPECT_EQ(sent[4 + c].address, 1024 + 54 * c);
        EXPECT_EQ(sent[4 + c].data.size(), 54u);
    }
    EXPECT_EQ(sent.back().command, kEnd);

    Controls().toolBaseColour->Clicked(lighting_id::kToolBaseColour);
    Settle();
    EXPECT_EQ(Controls().toolBaseColour->PictureName(), QStringLiteral("user2down"));
    Controls().baseColourButton->Choose(0x00FF00);
    Mark();
    window_->OnKeyButton(kKeyA);
    // One key is sent alone, at 2 * 512 + 61 * 3 = 1207, as red, green and blue. It was painted
    // with the base colour tool, so it is also flagged and will follow later changes of the base
    // colour.
    EXPECT_EQ(SinceMark(), Bracket({{kWriteColours, static_cast<uint16_t>(2 * 512 + kLedOfA * 3), {0, 255, 0}}}));
    EXPECT_TRUE(Panel().Model().BaseColoured(0, kLedOfA));
    EXPECT_EQ(FrameOf(kKeyA), QColor(0, 255, 0)) << "the key's frame shows the colour";

    Mark();
    // Covers both reasons for a key to have no light: the first two are known keys without an LED,
    // the last has no map entry at all.
    for (int key : {kG6, kRightWin, kD1}) window_->OnKeyButton(key);
    EXPECT_TRUE(SinceMark().empty()) << "keys without a light paint nothing";

    ChooseEffect(3);
    EXPECT_NE(FrameOf(kKeyA), QColor(0, 255, 0)) << "choosing an effect clears the frames";
    Mark();
    window_->OnKeyButton(kKeyA);
    EXPECT_TRUE(SinceMark().empty()) << "painting needs the per-key effect";
}

TEST_F(LightingPanelTest, ANewBaseColourRecoloursTheBaseColouredKeysAndSendsThemAll) {
    OpenPanel();
    ChooseEffect(5);
    Controls().toolBaseColour->Clicked(lighting_id::kToolBaseColour);
    Controls().baseColourButton->Choose(0x00FF00);
    window_->OnKeyButton(kKeyA);
    Mark();
    Controls().baseColourButton->Choose(0xFF0000);
    const std::vector<Received> sent = SinceMark();
    ASSERT_EQ(sent.size(), 11u) << "begin, nine chunks, end";
    // Key A is in chunk 61 / 18 = 3, found at index 4 because the begin report comes first. Within
    // the chunk it is key 61 % 18 = 7, so its bytes start at 21.
    const Received& chunk = sent[1 + kLedOfA / 18];
    const std::size_t at = (kLedOfA % 18) * 3;
    EXPECT_EQ(std::vector<uint8_t>(chunk.data.begin() + at, chunk.data.begin() + at + 3),
              (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(FrameOf(kKeyA), QColor(0, 0, 255));

    Mark();
    Controls().baseColourButton->Choose(0xFF0000);
    EXPECT_TRUE(SinceMark().empty()) << "the same base colour again changes nothing";
}

TEST_F(LightingPanelTest, RenamingTheUserModeKeepsTheNewName) {
    OpenPanel();
    QComboBox& list = *Controls().userModeList;
    Pick(list, 1);
    list.lineEdit()->setText(QStringLiteral("Evening"));
    // Setting the text from code does not emit editingFinished, so the signal stands in for the
    // user leaving the field or pressing Enter.
    emit list.lineEdit()->editingFinished();
    Settle();
    EXPECT_EQ(list.itemText(1), QStringLiteral("Evening"));
    EXPECT_EQ(Panel().Model().UserModes().names[1], "Evening");
    // The name has to survive both a lighting refresh and another arrival, not just remain in the
    // box where it was typed.
    KeyboardChangedItsLighting();
    window_->OnPrivateMessage(static_cast<uint32_t>(PrivateMessage::Prof), kTagProf, 0);
    EXPECT_EQ(list.itemText(1), QStringLiteral("Evening")) << "read back from the light-mode file";
}

TEST_F(LightingPanelTest, DefaultWithThePanelOpenWritesTheDefaultLightingAndShowsIt) {
    auto defaultNow = [&] {
        QSignalSpy finished(&window_->Apply(), &ApplyController::Finished);
        window_->OnCommand(ProfileBar::kDefaultButton);
        // Finished may already have been emitted inside OnCommand. Waiting then would run into the
        // timeout, so the count is looked at first.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    };
    auto lightingWrites = [&] {
        std::lock_guard lock(sim_.keyboard.Lock());
        const auto& all = sim_.keyboard.Received();
        return test::LightingWritesOf(std::vector<Report>(all.begin() + static_cast<std::ptrdiff_t>(mark_), all.end()));
    };
    OpenPanel();
    // Moves the effect, the brightness and the user mode with its name away from their defaults,
    // so that each check after the reset can fail if its part was left alone.
    ChooseEffect(17);
    SliderMessage(lighting_id::kBrightnessSlider, 1);
    QComboBox& modes = *Controls().userModeList;
    Pick(modes, 1);
    modes.lineEdit()->setText(QStringLiteral("Evening"));
    emit modes.lineEdit()->editingFinished();

    Mark();
    defaultNow();
    std::vector<uint8_t> record = {2, 4, 2, 0, 7, 7, 7, 7, 7, 7};
    // The rest of the 35 bytes are zero. That includes the report rate at offset 15, which is why
    // mark 0 is expected below.
    record.resize(35, 0);
    const std::vector<test::WrittenBytes> writes = lightingWrites();
    // The record is searched for among all lighting writes, because the test does not fix how many
    // there are or in which order they come.
    EXPECT_NE(std::find(writes.begin(), writes.end(), test::LightingBytes(0, record)), writes.end());
    EXPECT_EQ(Panel().Model().SelectedEffect(), 2);
    EXPECT_EQ(Controls().brightness->Position(), 4);
    EXPECT_EQ(window_->Profiles().MarkedReportRate(), 0);
    EXPECT_NE(modes.itemText(1), QStringLiteral("Evening")) << "the user modes are back to the template";
    EXPECT_EQ(Panel().Model().UserModes().mode, 0);

    Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
    ASSERT_FALSE(Panel().IsOpen());
    Mark();
    defaultNow();
    EXPECT_TRUE(lightingWrites().empty()) << "with the panel closed only the keys are reset";
}

TEST_F(LightingPanelTest, WithThePanelClosedAKeyClickPaintsNothing) {
    ASSERT_FALSE(Panel().IsOpen());
    Mark();
    window_->OnKeyButton(kKeyA);
    // Other reports are allowed, since a key click with the panel closed still has its ordinary
    // effect; only colour writes must be missing.
    for (const Received& r : SinceMark()) EXPECT_NE(r.command, kWriteColours);
}

// Key B (LED 86) is never painted here: its frame shows what the user mode's file holds for it.
TEST_F(LightingPanelTest, WithThePerKeyEffectEveryLitKeyShowsTheColourOfTheShownUserMode) {
    constexpr int kKeyB = 1075;
    constexpr int kLedOfB = 86;
    const UserColourFiles files{dir_.Path() / "Morvane", dir_.Path() / "Morvane" / "wskb.ini",
                                dir_.Path() / "Morvane" / "UserDengColor_", dir_.Path() / "none"};
    // The same key gets a different colour in each mode, so the frame tells which mode's colours
    // are being shown.
    ASSERT_TRUE(WriteKeyColour(files, 0, 0, kLedOfB, 0xFF0000, 0));  // blue in mode 0
    ASSERT_TRUE(WriteKeyColour(files, 0, 1, kLedOfB, 0x0000FF, 0));  // red in mode 1
    ASSERT_TRUE(WritePresentMode(files, 0, 0));
    // The window has to arrive again to pick up the files, which were written after SetUp's
    // arrival.
    Arrive();

    OpenPanel();
    ChooseEffect(5);
    EXPECT_EQ(FrameOf(kKeyB), QColor(0, 0, 255)) << "mode 0's colour, before any painting";
    Pick(*Controls().userModeList, 1);
    EXPECT_EQ(FrameOf(kKeyB), QColor(255, 0, 0)) << "the colours of the mode picked";

    Controls().toolUserColour->Clicked(lighting_id::kToolUserColour);
    Controls().userColourButton->Choose(0x00FF00);
    window_->OnKeyButton(kKeyB);
    EXPECT_EQ(FrameOf(kKeyB), QColor(0, 255, 0)) << "painting shows at once";

    // A refresh from the keyboard shows what the mode now holds; closing the panel takes the colours away.
    KeyboardChangedItsLighting();
    // The painted green has to be what the mode now holds. If painting had changed only the frame,
    // this refresh would bring back the red from the file.
    EXPECT_EQ(FrameOf(kKeyB), QColor(0, 255, 0));
    Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
    EXPECT_NE(FrameOf(kKeyB), QColor(0, 255, 0));
}

TEST_F(LightingPanelTest, PresetsAndNumberBoxesShowOnlyWithThePanelOpenAndTakeNoFocusUnasked) {
    auto shown = [this] {
        // Each widget clears one of the two flags: a hidden one rules out "all", a shown one rules
        // out "none". The result is 1 when all are shown, 0 when none are, and -1 for a mixture,
        // which fails either check.
        bool all = true, none = true;
        for (QWidget* w : Controls().presets) (w->isHidden() ? all : none) = false;
        for (QWidget* w : Controls().numberBoxes) (w->isHidden() ? all : none) = false;
        return all ? 1 : none ? 0 : -1;
    };
    EXPECT_EQ(shown(), 0) << "closed after arrival";
    OpenPanel();
    EXPECT_EQ(shown(), 1);
    // With this policy a box takes the focus only when clicked, not through the Tab key or the
    // wheel.
    for (QWidget* box : Controls().numberBoxes) EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    Controls().panelPicture->Clicked(lighting_id::kPanelPicture);
    EXPECT_EQ(shown(), 0);
}

}  // namespace
}  // namespace tessel
