// The key editor in-process on the offscreen platform: its pages, key capture from synthesized key events,
// recording a macro, and Apply into the working configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "base/memory_settings_store.h"
#include "config/image_file.h"
#include "config/key_codes.h"
#include "config/utf16_text.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "ui/editors/tessel_dlg_composite.h"
#include "ui/framework/private_messages.h"

namespace tessel {
namespace {

using Dlg = CTessel_DlgComposite;

// Native scan codes (evdev code + 8) of the keys the tests press.
constexpr uint32_t kNativeA = 30 + 8;
constexpr uint32_t kNativeB = 48 + 8;
constexpr uint32_t kNativeVolumeUp = 115 + 8;
constexpr uint32_t kNativeLeftWin = 125 + 8;
// Key codes and records.
constexpr uint16_t kKeyA = 0x1E, kKeyB = 0x30, kKeyC = 0x2E;
constexpr int kKeyAButton = 1058;
constexpr int kG9Button = 1143;
constexpr uint16_t kG9Record = 273;
constexpr int kActiveProfile = 0;

// A key event as the window system delivers it.
void SendKey(QWidget& target, uint32_t nativeScanCode, bool release, uint64_t timestamp, bool repeat = false) {
    // The Qt key is unknown and the text empty, so the receiver can tell the key by its native
    // scan code alone. For B that is 48 + 8 = 56, and 48 is also its key code 0x30; the left
    // Windows key has no such match, as 125 + 8 has to come out as 0x15B.
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, nativeScanCode, 0,
                    0, QString(), repeat);
    // Recorded delays are checked against these times, not against the real clock, so the tests
    // need no sleeping and give the same numbers on a slow machine.
    event.setTimestamp(timestamp);
    QApplication::sendEvent(&target, &event);
}

// A click on a button at a given time of the window system's clock.
void ClickAt(QWidget& button, uint64_t timestamp) {
    const QPointF centre(button.width() / 2.0, button.height() / 2.0);
    const QPointF global = button.mapToGlobal(centre);
    // The buttons argument is the state after the event, as Qt defines it: left held for the
    // press, none for the release. Press and release carry the same time, so a click is one
    // instant to the code that reads timestamps.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(&button, &event);
    }
}

// Sets the name and the id alone; the other fields keep what a MacroRecord starts with, so such a
// macro is useful for tests of choosing and deleting, not of steps.
MacroRecord NamedMacro(const std::string& name, uint16_t id) {
    MacroRecord macro;
    SetMacroName(macro, Utf8ToUtf16(name));
    macro.macroId = id;
    return macro;
}

// Holds what an editor works on: the configuration sets, the texts and the fakes that note
// prompts, key marks and started programs. The editors get pointers into this fixture, so they
// must be gone before it; the tests keep them as locals of the test body, which end first. Each
// test gets a fixture of its own, but the cases looped over inside one test share it.
class CompositeEditorTest : public testing::Test {
protected:
    // Has to run before an editor is prepared, since the skin files are looked up under dir_ and
    // the record helpers below reach through the working configuration's image.
    void SetUp() override {
        // The real layout file, with plain pictures of its size.
        dir_.Write("Skins/Composite.ini", test::ReadText(std::string(TESSEL_SOURCE_DIR) + "/data/Skins/Composite.ini"));
        test::SaveImage(dir_, "Skins/composite_back.jpg", test::Solid(560, 460, Qt::darkGray));
        test::SaveImage(dir_, "Skins/composite_mask.bmp", test::Solid(560, 460, Qt::black));
        for (const char* set : {"key", "macro", "macro2", "media", "function"})
            for (const char* face : {"normal", "over", "down", "disable"})
                test::SaveImage(dir_, std::string("Skins/") + set + "_" + face + ".jpg",
                                test::Solid(560, 460, Qt::gray));
        CreateDefaultImage(sets_);
        // The patterns with %d let the tests see that the limit is filled in: they expect "At most
        // 40000" for a delay and "At most 100 macros" for the macro count.
        for (const auto& [key, text] : std::map<std::string, std::string>{{"APPLY_PROMPT", "No active profile."},
                                                                          {"MACRO_ACTION_RECORD_DELAY", "Delays"},
                                                                          {"SINGLE_KEY", "Key"},
                                                                          {"MACRO_ACTION_ERR_DELAY_MAX", "At most %d"},
                                                                          {"MACRO_ERR_MAX", "At most %d macros"}})
            texts_.Set(key, text);
    }

    // Each call builds a new set of services over the same fixture members. The functions read
    // those members when they are called, so a test can change active_ while an editor is open and
    // the next Apply sees it.
    CompositeEditorServices Services() {
        CompositeEditorServices services;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        services.sets = &sets_;
        services.texts = &texts_;
        services.prompt = &prompt_;
        services.settings = &settings_;
        services.keySink = &sink_;
        services.activeProfile = [this] { return active_; };
        services.gKeyBankIsB = [] { return false; };
        // Answers with the key and the language index instead of a translation, so a label such as
        // "SINGLE_KEY/2" shows both which text was asked for and in which language.
        services.lookup = [](std::string_view key, int index) {
            return std::string(key) + "/" + std::to_string(index);
        };
        // Any control id gives the same 40 by 40 square at the origin; an editor placed right of
        // and below it therefore opens at (40, 40).
        services.keyButtonRect = [](int) { return QRect(0, 0, 40, 40); };
        services.reportSkinFailure = [this](const std::string& line) { skinFailures_.push_back(line); };
        services.findOnScreenKeyboard = [this] { return onScreenKeyboard_; };
        // Only notes the program and reports success; nothing is started.
        services.startProgram = [this](const QString& program) {
            started_.push_back(program);
            return true;
        };
        return services;
    }

    // An editor prepared for a key record, as the main window's click opens it.
    std::unique_ptr<Dlg> Opened(int controlId, uint16_t record, bool macroOnly = false) {
        auto dialog = std::make_unique<Dlg>(Services());
        EXPECT_EQ(dialog->Prepare(controlId, record, macroOnly), "");
        // The message after << is evaluated only when the check fails, that is when the list has
        // an entry, so front() is never called on an empty list.
        EXPECT_TRUE(skinFailures_.empty()) << skinFailures_.front();
        return dialog;
    }

    // Returns a copy made under the lock, so the checks that follow don't hold the lock while the
    // editor runs. Take a new copy after each Apply; an old one doesn't follow the configuration.
    KeyRecord WorkingRecord(uint16_t record) {
        std::lock_guard lock(sets_.WorkingConfigLock);
        return sets_.WorkingConfig.image->Record(kActiveProfile, record);
    }
    // Changes kind and value only; the record's other fields stay as they were. Call it before
    // Opened, because the editor takes up the key's assignment when it is prepared.
    void SetWorkingRecord(uint16_t record, uint16_t kind, uint32_t value) {
        std::lock_guard lock(sets_.WorkingConfigLock);
        KeyRecord& r = sets_.WorkingConfig.image->Record(kActiveProfile, record);
        r.kind = kind;
        r.value = value;
    }
    // Replaces the whole macro list but touches no key record, so a test that wants a key to play
    // one of these macros sets that record separately.
    void SetWorkingMacros(std::vector<MacroRecord> macros) {
        std::lock_guard lock(sets_.WorkingConfigLock);
        sets_.WorkingConfig.macros = std::move(macros);
    }
    std::vector<MacroRecord> WorkingMacros() {
        std::lock_guard lock(sets_.WorkingConfigLock);
        return sets_.WorkingConfig.macros;
    }

    test::TempFolder dir_;
    ConfigSets sets_;
    test::TableTexts texts_ = test::ConfigTexts();
    // Keeps messages and questions in separate lists; its answer member decides whether a question
    // is met with Yes or No.
    test::RecordingPrompt prompt_;
    test::RecordingSink sink_;
    MemorySettingsStore settings_;
    // The profile the editor is told is active; -1 stands for an unknown one, for which Apply must
    // write nothing.
    int active_ = kActiveProfile;
    QString onScreenKeyboard_;
    std::vector<QString> started_;
    std::vector<std::string> skinFailures_;
};

TEST_F(CompositeEditorTest, G9OpensTheMacroPageAloneCentredOnTheScreen) {
    SetWorkingMacros({NamedMacro("First", 1), NamedMacro("Second", 2)});
    // The G9 record names no macro here, yet the macro page is expected to show the first one,
    // index 0. An ordinary key in the same position shows none (-1), as a later test checks.
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    EXPECT_EQ(dialog->ShownPage(), Dlg::Page::Macro);
    EXPECT_EQ(dialog->CurrentKind(), KindMacro);
    for (int page : {Dlg::kIdPageKey, Dlg::kIdPageMedia, Dlg::kIdPageFunction, Dlg::kIdClear}) {
        EXPECT_FALSE(dialog->Button(page).isEnabled()) << page;
        EXPECT_TRUE(dialog->Button(page).text().isEmpty()) << page;
    }
    // The other pages cannot be reached.
    dialog->OnCommand(Dlg::kIdPageMedia);
    EXPECT_EQ(dialog->ShownPage(), Dlg::Page::Macro);
    EXPECT_EQ(dialog->Macros().ShownMacro(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog->geometry().center(), screen.center()) << "centred, not beside the key";
    EXPECT_FALSE(dialog->Changed());
}

TEST_F(CompositeEditorTest, AnOrdinaryKeyOpensBesideTheKeyOnThePageOfItsKind) {
    struct Case {
        const char* name;
        uint16_t kind;
        uint32_t value;
        Dlg::Page page;
        int mediaEntry;
        int functionEntry;
        const char* keyText;
    };
    // A page that doesn't match the key's kind is expected at its first entry: media function 6
    // selects entry 6 in the media list and leaves the function list at 0, and device function 3
    // does the reverse.
    const Case cases[] = {{"default key", KindDefault, 0, Dlg::Page::Key, 0, 0, ""},
                          {"another key", KindKey, kKeyB, Dlg::Page::Key, 0, 0, "B"},
                          {"media function 6", KindMedia, 6, Dlg::Page::Media, 6, 0, ""},
                          {"device function 3", KindFunction, 3, Dlg::Page::Function, 0, 3, ""}};
    for (const Case& c : cases) {
        // The record is set before the editor opens, and each case opens a new editor, so no page
        // or selection carries over from the case before.
        SetWorkingRecord(kKeyA, c.kind, c.value);
        auto dialog = Opened(kKeyAButton, kKeyA);
        EXPECT_EQ(dialog->ShownPage(), c.page) << c.name;
        EXPECT_EQ(dialog->CurrentKind(), c.kind) << c.name;
        EXPECT_EQ(dialog->pos(), QPoint(40, 40)) << c.name << ": right of and below the key";
        EXPECT_EQ(dialog->MediaList().currentIndex(), c.mediaEntry) << c.name;
        EXPECT_EQ(dialog->FunctionList().currentIndex(), c.functionEntry) << c.name;
        EXPECT_EQ(dialog->KeyEdit().text(), QString::fromLatin1(c.keyText)) << c.name;
        EXPECT_FALSE(dialog->Changed()) << c.name;
    }
}

TEST_F(CompositeEditorTest, CapturedKeysBecomeTheKeysAssignmentOnApply) {
    struct Case {
        const char* name;
        uint32_t nativeScanCode;
        uint16_t kind;
        uint32_t value;
        bool changed;
    };
    // Pressing A on key A counts as a change, although what Apply stores is the default kind with
    // value 0 and not a key assignment to itself. The volume key differs from it only in changed:
    // nothing was captured, so the record also stays default but the editor reports no edit.
    const Case cases[] = {
        {"another key is sent instead", kNativeB, KindKey, kKeyB, true},
        {"the key itself stays default", kNativeA, KindDefault, 0, true},
        {"a media key goes on to the system", kNativeVolumeUp, KindDefault, 0, false},
        {"the Windows key is captured", kNativeLeftWin, KindKey, 0x15B, true},
    };
    for (const Case& c : cases) {
        SetWorkingRecord(kKeyA, KindDefault, 0);
        auto dialog = Opened(kKeyAButton, kKeyA);
        SendKey(dialog->KeyEdit(), c.nativeScanCode, false, 1000);
        // A held key repeats its press before the release; neither the repeat nor the release may
        // alter what the first press captured.
        SendKey(dialog->KeyEdit(), c.nativeScanCode, false, 1500, /*repeat=*/true);
        SendKey(dialog->KeyEdit(), c.nativeScanCode, true, 1600);
        EXPECT_EQ(dialog->Changed(), c.changed) << c.name;
        dialog->OnCommand(Dlg::kIdApply);
        const KeyRecord record = WorkingRecord(kKeyA);
        EXPECT_EQ(record.kind, c.kind) << c.name;
        EXPECT_EQ(record.value, c.value) << c.name;
        // The key carries a mark only while its assignment differs from the default, so the cases
        // for A itself and for volume up expect none.
        EXPECT_EQ(sink_.marks[kKeyAButton], c.kind != KindDefault) << c.name;
    }
}

TEST_F(CompositeEditorTest, MouseModeClearAndUnknownProfile) {
    SetWorkingRecord(kKeyA, KindKey, 0x172);  // right mouse button
    auto dialog = Opened(kKeyAButton, kKeyA);
    EXPECT_FALSE(dialog->KeyboardMode());
    // The list position stands for a key code: entry 1 is 0x172, and entry 3, chosen further down,
    // is stored as 0x161.
    EXPECT_EQ(dialog->MouseList().currentIndex(), 1);
    EXPECT_TRUE(dialog->MouseModeBox().isChecked());
    // In mouse mode a key press captures nothing, the Windows key (which the system would take) included.
    SendKey(dialog->KeyEdit(), kNativeB, false, 1000);
    SendKey(dialog->KeyEdit(), kNativeLeftWin, false, 1100);
    EXPECT_EQ(dialog->CapturedKey(), 0x172);
    EXPECT_TRUE(dialog->KeyEdit().text().isEmpty());
    dialog->MouseList().setCurrentIndex(3);  // wheel up
    dialog->OnCommand(Dlg::kIdApply);
    EXPECT_EQ(WorkingRecord(kKeyA).value, 0x161u);

    // Clear resets the editor and not the configuration. The record keeps its key assignment until
    // an Apply succeeds, which the next two Applies tell apart: the first is refused for want of a
    // profile, the second writes the default.
    dialog->OnCommand(Dlg::kIdClear);
    EXPECT_TRUE(dialog->KeyboardMode());
    EXPECT_EQ(dialog->CurrentKind(), KindDefault);
    active_ = -1;
    dialog->OnCommand(Dlg::kIdApply);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"No active profile."});
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindKey) << "nothing is written while the profile is unknown";
    active_ = kActiveProfile;
    dialog->OnCommand(Dlg::kIdApply);
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindDefault);
}

// Nothing is written into a configuration the keyboard could not give (a fallback would later be sent in place
// of the keyboard's own): Apply asks first, and writes only once the configuration could be read.
TEST_F(CompositeEditorTest, ApplyWritesNothingIntoAConfigurationThatCouldNotBeRead) {
    SetWorkingRecord(kKeyA, KindKey, 0x172);
    bool readable = false;
    int asked = 0;
    CompositeEditorServices services = Services();
    // Refers to the locals readable and asked, which are declared before the dialog and so outlive
    // it. Changing readable between two Applies changes the answer without a new editor.
    services.ensureConfigurationRead = [&] {
        ++asked;
        return readable;
    };
    Dlg dialog(std::move(services));
    ASSERT_EQ(dialog.Prepare(kKeyAButton, kKeyA, false), "");
    dialog.OnCommand(Dlg::kIdClear);

    // A refused Apply must leave the record alone and must not report pending changes to the sink
    // either, as that would announce an edit that was never made.
    dialog.OnCommand(Dlg::kIdApply);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindKey);
    EXPECT_TRUE(sink_.pendingCalls.empty());

    readable = true;
    // No second Clear is needed: the refused Apply kept the edit in the editor, and this one
    // writes it. The sink then holds exactly one call, from this Apply.
    dialog.OnCommand(Dlg::kIdApply);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindDefault);
    EXPECT_EQ(sink_.pendingCalls, std::vector<bool>{true});
}

// The delay belongs to the row before the pause: press at 1000 and release at 1200 give 200 on the
// press row. The release row gets 0, although recording runs on until 1300, and the 100 ms between
// the click at 900 and the first press are not stored. The repeat at 1100 adds no row and doesn't
// shorten the 200.
TEST_F(CompositeEditorTest, RecordingAPressAndItsReleaseGivesTwoRowsWithTheDelayOnTheFirst) {
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    MacroPage& page = dialog->Macros();
    page.Button(MacroPage::kIdNewMacro).click();
    ASSERT_EQ(page.MacroCount(), 1);
    page.RecordDelayBox().click();  // store measured delays
    ASSERT_TRUE(page.RecordDelayOption());
    ClickAt(page.Button(MacroPage::kIdRecord), 900);
    ASSERT_TRUE(page.IsRecording());
    EXPECT_FALSE(page.MacroList().isEnabled());
    SendKey(page.Steps().Table(), kNativeA, false, 1000);
    SendKey(page.Steps().Table(), kNativeA, false, 1100, /*repeat=*/true);
    SendKey(page.Steps().Table(), kNativeA, true, 1200);
    ClickAt(page.Button(MacroPage::kIdRecord), 1300);
    EXPECT_FALSE(page.IsRecording());

    const std::vector<MacroStep> expected = {{200, kKeyA, kActionPress}, {0, kKeyA, kActionRelease}};
    const std::vector<MacroStep>& rows = page.Steps().Steps();
    // Stops the test on a wrong row count, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].keyCode, expected[i].keyCode) << "row " << i;
        EXPECT_EQ(rows[i].action, expected[i].action) << "row " << i;
        EXPECT_EQ(rows[i].delay, expected[i].delay) << "row " << i;
    }
    EXPECT_EQ(page.Steps().Table().item(1, StepList::kColumnAction)->text(), QStringLiteral("  \u2191"));

    // Until OK the new macro lives in the editor only. OK writes it with its new flag cleared and
    // lets the G9 record refer to it by id, not by its position in the list.
    dialog->OnCommand(Dlg::kIdOk);
    const std::vector<MacroRecord> macros = WorkingMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].stepCount, 2);
    EXPECT_EQ(macros[0].isNew, 0);
    const KeyRecord g9 = WorkingRecord(kG9Record);
    EXPECT_EQ(g9.kind, KindMacro);
    EXPECT_EQ(g9.value, macros[0].macroId);
    EXPECT_EQ(g9.aux, 1) << "the play count";
}

TEST_F(CompositeEditorTest, WithoutTheRecordDelayOptionEveryPauseIs50Ms) {
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    MacroPage& page = dialog->Macros();
    page.Button(MacroPage::kIdNewMacro).click();
    ASSERT_FALSE(page.RecordDelayOption());
    ClickAt(page.Button(MacroPage::kIdRecord), 900);
    // The real pauses are 700, 300 and 900 ms; all three must come out as 50, and the last row has
    // no pause after it and keeps 0. The rows are read while the recording is still running.
    for (auto [time, release] : {std::pair{1000, false}, {1700, true}, {2000, false}, {2900, true}})
        SendKey(page.Steps().Table(), kNativeB, release, time);
    std::vector<uint32_t> delays;
    for (const MacroStep& step : page.Steps().Steps()) delays.push_back(step.delay);
    EXPECT_EQ(delays, (std::vector<uint32_t>{50, 50, 50, 0}));
}

TEST_F(CompositeEditorTest, StepButtonsAndCellEditorsKeepEachRowsOwnDelay) {
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    MacroPage& page = dialog->Macros();
    page.Button(MacroPage::kIdNewMacro).click();
    ClickAt(page.Button(MacroPage::kIdRecord), 900);
    int time = 1000;
    // The time is raised before each event is sent, so the events come at 1100, 1200, 1300 and
    // 1400. They give four rows with the delays 50, 50, 50 and 0.
    for (auto [key, release] : {std::pair{kNativeA, false}, {kNativeA, true}, {kNativeB, false}, {kNativeB, true}})
        SendKey(page.Steps().Table(), key, release, time += 100);
    StepList& steps = page.Steps();
    // Opening a cell stops the recording.
    steps.BeginEdit(0, StepList::kColumnKey);
    EXPECT_FALSE(page.IsRecording());
    auto* keys = qobject_cast<QComboBox*>(steps.Table().cellWidget(0, StepList::kColumnKey));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->count(), static_cast<int>(kPickListSize));
    EXPECT_EQ(keys->currentIndex(), 0) << "A is the first entry of the pick list";
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the signal
    // is emitted here by hand to act as that choice.
    emit keys->activated(kEmptyChoice);
    EXPECT_EQ(steps.Steps()[0].keyCode, kNoKey);
    EXPECT_EQ(steps.Table().item(0, StepList::kColumnKey)->text(), "Key 000");
    steps.BeginEdit(0, StepList::kColumnAction);
    auto* actions = qobject_cast<QComboBox*>(steps.Table().cellWidget(0, StepList::kColumnAction));
    ASSERT_NE(actions, nullptr);
    emit actions->activated(kActionRelease);
    EXPECT_EQ(steps.Steps()[0].action, kActionRelease);

    // Row 3 is the release of B with delay 0. Top puts it at row 0 and Down swaps it with the
    // emptied first row, so it ends at row 1 and still has its 0. If delays stayed with positions
    // instead of steps, the 0 would be left at the bottom. The selection follows the moved step.
    steps.Select(3);
    page.Button(MacroPage::kIdTop).click();
    EXPECT_EQ(steps.SelectedRow(), 0);
    page.Button(MacroPage::kIdDown).click();
    EXPECT_EQ(steps.SelectedRow(), 1);
    std::vector<std::pair<uint16_t, uint32_t>> rows;
    for (const MacroStep& step : steps.Steps()) rows.emplace_back(step.keyCode, step.delay);
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {{kNoKey, 50}, {kKeyB, 0}, {kKeyA, 50}, {kKeyB, 50}};
    EXPECT_EQ(rows, expected);

    prompt_.answer = false;
    page.Button(MacroPage::kIdClearSteps).click();
    EXPECT_EQ(steps.Count(), 4) << "No keeps the steps";
    prompt_.answer = true;
    page.Button(MacroPage::kIdClearSteps).click();
    EXPECT_EQ(steps.Count(), 0);
}

TEST_F(CompositeEditorTest, AKeyOfAMacroDeletedInTheEditorBecomesDefaultOnApply) {
    SetWorkingMacros({NamedMacro("Kept", 1), NamedMacro("Deleted", 2)});
    SetWorkingRecord(kKeyB, KindMacro, 2);
    SetWorkingRecord(kKeyC, KindMacro, 1);
    // The editor is opened for key A, while B and C are the keys that play the two macros. This
    // shows that Apply also repairs records other than the edited one.
    auto dialog = Opened(kKeyAButton, kKeyA);
    dialog->OnCommand(Dlg::kIdPageMacro);
    MacroPage& page = dialog->Macros();
    // Selects by position: index 1 is the macro with id 2, the one key B plays. Once it is deleted
    // the remaining macro is shown, which is why key A ends up with value 1.
    page.SelectMacro(1);
    page.Button(MacroPage::kIdDeleteMacro).click();
    EXPECT_EQ(page.MacroCount(), 1);
    EXPECT_EQ(prompt_.questions.size(), 1u) << "a key plays the macro: the user is asked";
    dialog->OnCommand(Dlg::kIdApply);

    EXPECT_EQ(WorkingRecord(kKeyB).kind, KindDefault);
    EXPECT_EQ(WorkingRecord(kKeyC).kind, KindMacro);
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindMacro) << "the edited key plays the shown macro";
    EXPECT_EQ(WorkingRecord(kKeyA).value, 1u);
    ASSERT_EQ(WorkingMacros().size(), 1u);
    EXPECT_EQ(WorkingMacros()[0].macroId, 1);
}

TEST_F(CompositeEditorTest, AnOrdinaryKeysMacroPageNeedsAChosenOrNamedMacro) {
    texts_.Set("MACRO_NONE_CHOSEN", "Choose a macro.");
    SetWorkingMacros({NamedMacro("First", 1), NamedMacro("Second", 2)});
    SetWorkingRecord(kKeyA, KindKey, kKeyB);
    // Key A holds a key code, 0x30, in the same value field that would hold a macro id. The kind
    // has to be looked at first, or the page would search for a macro with id 48.
    auto dialog = Opened(kKeyAButton, kKeyA);
    dialog->OnCommand(Dlg::kIdPageMacro);
    MacroPage& page = dialog->Macros();
    ASSERT_EQ(page.ShownMacro(), -1) << "a key's own value is no macro id";

    // OK with no macro chosen writes nothing (no id 0, which would play the first macro) and says why; the
    // editor stays open so that one can be chosen.
    dialog->OnCommand(Dlg::kIdOk);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"Choose a macro."});
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(WorkingRecord(kKeyA), (KeyRecord{KindKey, 0, kKeyB, 0, 0}));
    EXPECT_EQ(WorkingMacros().size(), 2u);

    // A name typed while none is shown makes a new macro, which OK then assigns.
    QTest::keyClicks(page.MacroList().lineEdit(), QStringLiteral("Mine"));
    ASSERT_EQ(page.MacroCount(), 3);
    EXPECT_EQ(page.ShownMacro(), 2);
    EXPECT_EQ(MacroName(page.Macro(2)), u"Mine");
    EXPECT_EQ(page.MacroList().currentText(), QStringLiteral("Mine"));
    dialog->OnCommand(Dlg::kIdOk);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindMacro);
    EXPECT_EQ(WorkingRecord(kKeyA).value, 3u);
    ASSERT_EQ(WorkingMacros().size(), 3u);
    EXPECT_EQ(MacroName(WorkingMacros()[2]), u"Mine");
    EXPECT_EQ(prompt_.messages.size(), 1u);

    // With 100 macros a typed name makes none, and says so.
    std::vector<MacroRecord> full;
    // Fills the list exactly to the limit, with ids from 1 to kMaxMacros, so that one more macro
    // is one too many.
    for (uint16_t id = 1; id <= kMaxMacros; ++id) full.push_back(NamedMacro("M" + std::to_string(id), id));
    SetWorkingMacros(full);
    SetWorkingRecord(kKeyA, KindKey, kKeyB);
    auto again = Opened(kKeyAButton, kKeyA);
    again->OnCommand(Dlg::kIdPageMacro);
    // Drops the message left from the first part of the test, so the check below sees only what
    // the typed name causes.
    prompt_.messages.clear();
    again->Macros().TypeName(QStringLiteral("One more"));
    EXPECT_EQ(again->Macros().MacroCount(), kMaxMacros);
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"At most 100 macros"});
}

// Makes two kinds of edit, a captured key and a new macro on another page, so that Cancel is shown
// to drop both and not just those of the page in view.
TEST_F(CompositeEditorTest, CancelForgetsTheEditorsEdits) {
    SetWorkingMacros({NamedMacro("Kept", 1)});
    auto dialog = Opened(kKeyAButton, kKeyA);
    SendKey(dialog->KeyEdit(), kNativeB, false, 1000);
    dialog->OnCommand(Dlg::kIdPageMacro);
    dialog->Macros().Button(MacroPage::kIdNewMacro).click();
    dialog->OnCommand(Dlg::kIdCancel);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(WorkingRecord(kKeyA).kind, KindDefault);
    EXPECT_EQ(WorkingMacros().size(), 1u);
}

TEST_F(CompositeEditorTest, TypedValuesAreHeldToTheirLimits) {
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    MacroPage& page = dialog->Macros();
    page.Button(MacroPage::kIdNewMacro).click();
    struct PlayCase {
        const char* typed;
        const char* shown;
    };
    // The limit applies while typing: "30" is still allowed and the third digit takes it to 300,
    // which is shown as 255. A typed 0 becomes 1 at once, as a macro plays at least one time.
    // Clearing the field first keeps the digits of one case out of the next.
    for (const PlayCase& c : {PlayCase{"300", "255"}, PlayCase{"0", "1"}, PlayCase{"12", "12"}}) {
        page.PlayCountEdit().clear();
        QTest::keyClicks(&page.PlayCountEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(page.PlayCountEdit().text(), QString::fromLatin1(c.shown)) << c.typed;
    }

    // One recorded step to edit.
    ClickAt(page.Button(MacroPage::kIdRecord), 900);
    // The press is recorded without its release, which leaves a single row, index 0, for the delay
    // cases.
    SendKey(page.Steps().Table(), kNativeA, false, 1000);
    ClickAt(page.Button(MacroPage::kIdRecord), 1100);
    struct DelayCase {
        const char* typed;
        uint32_t stored;
        std::size_t messages;
    };
    // A delay is cut down to a multiple of 10 without a word, so 12345 becomes 12340, whereas a
    // value over the limit is set to 40000 and the user is told. The messages are cleared for each
    // case, so the check after the loop sees those of the last one.
    for (const DelayCase& c : {DelayCase{"12345", 12340, 0}, DelayCase{"50000", 40000, 1}}) {
        prompt_.messages.clear();
        page.Steps().TypeDelay(0, QString::fromLatin1(c.typed));
        EXPECT_EQ(page.Steps().Steps()[0].delay, c.stored) << c.typed;
        EXPECT_EQ(page.Steps().Table().item(0, StepList::kColumnDelay)->text(), QString::number(c.stored));
        EXPECT_EQ(prompt_.messages.size(), c.messages) << c.typed;
    }
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"At most 40000"});

    // A name of 300 characters is cut to the greatest length and not refused.
    page.TypeName(QString(300, QLatin1Char('n')));
    EXPECT_EQ(MacroNameLength(page.Macro(0)), kMaxMacroNameLength);
}

TEST_F(CompositeEditorTest, EnterAndEscNeverCloseTheEditorAndF1OpensHelpUnlessRecording) {
    int helpOpened = 0;
    CompositeEditorServices services = Services();
    services.openHelp = [&helpOpened] { ++helpOpened; };
    Dlg dialog(std::move(services));
    ASSERT_EQ(dialog.Prepare(kG9Button, kG9Record, /*macroOnly=*/true), "");
    // Unlike SendKey this passes a real Qt key as well as the native code, and sends to the dialog
    // itself. Enter, Esc and F1 thus arrive where a dialog would normally act on them.
    auto press = [&dialog](int key, uint32_t native, uint64_t time) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, native, 0, 0);
        event.setTimestamp(time);
        QApplication::sendEvent(&dialog, &event);
    };
    press(Qt::Key_Escape, 1 + 8, 1000);
    press(Qt::Key_Return, 28 + 8, 1100);
    EXPECT_TRUE(dialog.IsOpen());
    press(Qt::Key_F1, 59 + 8, 1200);
    EXPECT_EQ(helpOpened, 1);

    dialog.Macros().Button(MacroPage::kIdNewMacro).click();
    ClickAt(dialog.Macros().Button(MacroPage::kIdRecord), 1300);
    // The same key press as before, now during a recording: it must add the macro's one step and
    // leave the help count at 1.
    press(Qt::Key_F1, 59 + 8, 1400);
    EXPECT_EQ(helpOpened, 1) << "while recording F1 is a key of the macro";
    EXPECT_EQ(dialog.Macros().Steps().Count(), 1);
}

TEST_F(CompositeEditorTest, TheRelabelMessageShowsTheLanguageOfItsIndex) {
    auto dialog = Opened(kKeyAButton, kKeyA);
    // The first label comes from the text table, which says "Key"; after the message the labels
    // come from the lookup function. The different form of the two answers shows which source was
    // used.
    EXPECT_EQ(dialog->Button(Dlg::kIdPageKey).text(), "Key");
    dialog->OnLanguageMessage(kTagLang, 2);
    EXPECT_EQ(dialog->Button(Dlg::kIdPageKey).text(), "SINGLE_KEY/2");
    EXPECT_EQ(dialog->Button(Dlg::kIdClear).TooltipText(), "COMPOSITE_PROMPT_CLEAR/2");
    dialog->OnLanguageMessage(kTagInit, 3);
    EXPECT_EQ(dialog->Button(Dlg::kIdPageKey).text(), "SINGLE_KEY/2") << "another tag is ignored";
}

TEST_F(CompositeEditorTest, TheOnScreenKeyboardButtonStartsTheInstalledOneOrIsDisabled) {
    // No path is set yet, so the search finds nothing. The path is then set and a second editor
    // opened, since the button's state is checked for an editor prepared after the program was
    // found.
    auto without = Opened(kKeyAButton, kKeyA);
    EXPECT_FALSE(without->Button(Dlg::kIdOnScreenKeyboard).isEnabled());
    onScreenKeyboard_ = QStringLiteral("/usr/bin/onboard");
    auto with = Opened(kKeyAButton, kKeyA);
    ASSERT_TRUE(with->Button(Dlg::kIdOnScreenKeyboard).isEnabled());
    with->Button(Dlg::kIdOnScreenKeyboard).click();
    EXPECT_EQ(started_, std::vector<QString>{onScreenKeyboard_});
}

// The step list is drawn on the skin's dark list background, as the lighting panel's lists are, not in the
// platform's white.
TEST_F(CompositeEditorTest, TheStepListTakesTheSkinsListColours) {
    auto dialog = Opened(kG9Button, kG9Record, /*macroOnly=*/true);
    QTableWidget& table = dialog->Macros().Steps().Table();
    // Gives the table a fixed size, so that the middle of the picture lies on the list's empty
    // area.
    table.resize(200, 120);
    dialog->show();
    QApplication::processEvents();
    const QImage drawn = table.grab().toImage();
    // The middle is taken from the size of the picture and not from 200 by 120, so it also holds
    // where the display scaling makes the picture larger than the widget.
    const QColor empty = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);  // no rows: the background
    EXPECT_EQ(empty, QColor(0x23, 0x26, 0x2c)) << empty.name().toStdString();
}

}  // namespace
}  // namespace tessel
