// The per-application rules dialog on the offscreen platform, over a settings store in memory and a skin in a
// temporary folder: adding a rule from a window open now, editing, removing and moving rules, the fallback, the
// watcher's line, the entries of the stored rules that could not be used, and the controls placed and run from
// the skin's layout files.
#include "ui/main/rules_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "watchers/watcher_note.h"

namespace tessel {
namespace {

// Reads the list back through LoadRules, so a test compares what reached the store rather than
// what the dialog's table shows. The names come in stored order, which lets the move tests check
// order as well as content.
std::vector<std::string> StoredApps(const SettingsStore& store) {
    std::vector<std::string> apps;
    for (const ProfileRule& rule : LoadRules(store).rules.rules) apps.push_back(rule.app);
    return apps;
}

// The layouts of the dialog and its editor, with every control at a place of its own.
constexpr const char* kRulesLayout =
    "[SCREEN]\nMain=rules_back.jpg\nMask=rules_mask.bmp\n"
    "[BUTTONINFO]\nCONTROL_TITLE=170,14,400,22\nRULES_LIST=16,60,488,240\nFUNC_ADD=520,60,124,28\n"
    "FUNC_EDIT=520,94,124,28\nFUNC_REMOVE=520,128,124,28\nFUNC_UP=520,172,124,28\nFUNC_DOWN=520,206,124,28\n"
    "CONTROL_CLOSE=520,272,124,28\nFALLBACK_LABEL=16,314,260,24\nFALLBACK_BOX=280,314,200,24\n"
    "WATCHER_TEXT=16,346,628,32\nMESSAGES_TEXT=16,380,628,32\n";
// The four numbers after a name are left, top, width and height: PICK_LIST=170,62,314,24 is
// expected back as QRect(170, 62, 314, 24). The layout test repeats these numbers, so change both
// together.
constexpr const char* kEditorLayout =
    "[SCREEN]\nMain=ruleedit_back.jpg\nMask=ruleedit_mask.bmp\n"
    "[BUTTONINFO]\nCONTROL_TITLE=170,14,280,22\nPICK_LABEL=16,62,150,24\nPICK_LIST=170,62,314,24\n"
    "APP_LABEL=16,96,150,24\nAPP_FIELD=170,96,314,24\nEXE_LABEL=16,130,150,24\nEXE_FIELD=170,130,314,24\n"
    "TITLE_LABEL=16,164,150,24\nTITLE_FIELD=170,164,314,24\nPROFILE_LABEL=16,198,150,24\n"
    "PROFILE_BOX=170,198,160,24\nCONTROL_OK=290,242,94,30\nCONTROL_CANCEL=390,242,94,30\n";

class RulesDialogTest : public testing::Test {
protected:
    // Both skins must be on disk before a test prepares a dialog or opens an editor. Background
    // and mask share one size, 660 by 420 for the rules and 500 by 290 for the editor, and the
    // dialogs are expected to take that size.
    void SetUp() override {
        dir_.Write("Skins/Rules.ini", kRulesLayout);
        test::SaveImage(dir_, "Skins/rules_back.jpg", test::Solid(660, 420, Qt::darkGray));
        test::SaveImage(dir_, "Skins/rules_mask.bmp", test::Solid(660, 420, Qt::black));
        // The face images are 100 pixels wider and higher than the background: 660 by 420 becomes
        // 760 by 520.
        for (const char* face : {"normal", "over", "down", "disable"})
            test::SaveImage(dir_, std::string("Skins/rules_") + face + ".jpg", test::CoordinateImage(760, 520));
        dir_.Write("Skins/RuleEditor.ini", kEditorLayout);
        test::SaveImage(dir_, "Skins/ruleedit_back.jpg", test::Solid(500, 290, Qt::darkGray));
        test::SaveImage(dir_, "Skins/ruleedit_mask.bmp", test::Solid(500, 290, Qt::black));
        for (const char* face : {"normal", "over", "down", "disable"})
            test::SaveImage(dir_, std::string("Skins/ruleedit_") + face + ".jpg", test::CoordinateImage(600, 390));
    }

    // The callbacks read the fixture's members when they are called, so a test can change status_
    // or windows_ first. They hold this and pointers to members, so a dialog must not outlive the
    // fixture; the tests keep theirs as locals.
    RulesDialogServices Services() {
        RulesDialogServices services;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        services.reportSkinFailure = [this](const std::string& line) { skinFailures_.push_back(line); };
        services.store = &store_;
        services.texts = &texts_;
        services.watcherStatus = [this] { return status_; };
        services.openWindows = [this] { return windows_; };
        services.rulesChanged = [this] { ++changes_; };
        return services;
    }
    // Saves straight to the store, past any dialog, so changes_ does not move and an existing
    // dialog has to load the rules again to show them.
    void Store(std::vector<ProfileRule> rules) {
        ProfileRules stored;
        stored.rules = std::move(rules);
        ASSERT_TRUE(SaveRules(store_, stored));
    }
    // Ends the open editor as OK (or Cancel) does, and lets the editor go.
    static void Finish(CRulesDlg& dialog, bool ok) {
        // A failed ASSERT returns from this helper alone, which keeps the calls below from using a
        // null editor; the test itself runs on.
        ASSERT_NE(dialog.Editor(), nullptr);
        if (ok) {
            dialog.Editor()->accept();
        } else {
            dialog.Editor()->reject();
        }
        // Closing may leave work in the event queue, so pending events run before the editor is
        // expected to be gone.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Editor(), nullptr);
    }

    test::TempFolder dir_;
    std::vector<std::string> skinFailures_;
    MemorySettingsStore store_;
    // Short texts let the tests write out whole expected lines: "Watching with %s" with the
    // watcher x11 reads "Watching with x11". The %d of a damaged rule counts from 1.
    test::TableTexts texts_{{{"RULES_DLG_PROFILE", "Profile %d"},
                             {"RULES_DLG_WATCHER", "Watching with %s"},
                             {"RULES_DLG_NO_WATCHER", "Nothing watched: %s"},
                             {"RULES_DLG_NONE", "Nothing watched."},
                             {"RULES_DAMAGED_RULE", "Rule %d is damaged."},
                             {"RULES_NO_APP", "A rule needs an application."},
                             {"WATCHER_XWAYLAND_ONLY", "Only XWayland programs."},
                             {"WATCHER_NO_DISPLAY", "No display."},
                             {"WATCHER_EXTENSION_DISABLED", "Enable %s"},
                             {"RULES_DLG_ADD", "Add..."},
                             {"RULES_DLG_CLOSE", "Close"},
                             {"RULES_DLG_OK", "OK"}}};
    // By default a watcher is named and has no problem. The watcher line test replaces this before
    // it makes each dialog.
    WatcherStatus status_{"x11", WatcherProblem::None, ""};
    // The values are class, instance, title and executable. The second window's empty class is
    // deliberate data: it makes the dialog fall back to the instance for the application name.
    std::vector<WindowIdentity> windows_{{"Firefox", "Navigator", "News - Mozilla Firefox", "firefox-esr", false},
                                         {"", "kitty-main", "vim notes.txt", "kitty", false}};
    // Counts the rulesChanged calls, so a test can tell a saved change from one that was refused,
    // cancelled or merely shown.
    int changes_ = 0;
};

// Follows one rule from the picked window through the editor's fields to the store and the table,
// then checks that a cancelled editor leaves the store and the change count as they were.
TEST_F(RulesDialogTest, AddOffersTheOpenWindowsAndAPickedOneFillsTheFieldsAndIsSaved) {
    CRulesDlg dialog(Services());
    dialog.Add();
    CRuleEditorDlg* editor = dialog.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->OfferedWindows(), windows_);
    ASSERT_EQ(editor->PickList().count(), 3);  // the prompt and the two windows
    EXPECT_TRUE(editor->PickList().itemText(1).contains(QStringLiteral("News - Mozilla Firefox")));

    // The second window has no class: its instance names it.
    emit editor->PickList().activated(2);
    // Row 2 of the list is windows_[1], because the prompt takes row 0.
    EXPECT_EQ(editor->AppField().text(), QStringLiteral("kitty-main"));
    EXPECT_EQ(editor->ExecutableField().text(), QStringLiteral("kitty"));
    // The fields stay editable by hand.
    editor->TitleField().setText(QStringLiteral("vim"));
    // The profile is stored as the box's index, counted from 0, but the table shows it counted
    // from 1: index 2 is saved as 2 and appears as "3".
    editor->ProfileBox().setCurrentIndex(2);
    Finish(dialog, true);

    // The title is the hand-typed "vim", not the window's full "vim notes.txt", so what stands in
    // the field at OK is what gets saved.
    const std::vector<ProfileRule> expected = {{"kitty-main", "kitty", "vim", 2}};
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_EQ(changes_, 1);
    ASSERT_EQ(dialog.Table().rowCount(), 1);
    EXPECT_EQ(dialog.Table().item(0, CRulesDlg::kColumnApp)->text(), QStringLiteral("kitty-main"));
    EXPECT_EQ(dialog.Table().item(0, CRulesDlg::kColumnProfile)->text(), QStringLiteral("3"));

    // Cancel stores nothing.
    dialog.Add();
    // PickWindow counts windows, not list rows: 0 is the first open window, with no prompt to
    // skip.
    dialog.Editor()->PickWindow(0);
    Finish(dialog, false);
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_EQ(changes_, 1);
}

TEST_F(RulesDialogTest, EditReplacesTheRuleInItsPlaceAndARefusalIsShown) {
    Store({{"Firefox", "", "", 0}, {"Steam", "", "", 1}});
    CRulesDlg dialog(Services());
    // EditSelected works on the table's current row, so the row is chosen first; row 1 is Steam.
    dialog.Table().selectRow(1);
    dialog.EditSelected();
    ASSERT_NE(dialog.Editor(), nullptr);
    EXPECT_EQ(dialog.Editor()->AppField().text(), QStringLiteral("Steam"));
    EXPECT_EQ(dialog.Editor()->ProfileBox().currentIndex(), 1);
    // Picking a window replaces the application and executable but leaves the profile box alone,
    // which is why the expected rule still has Steam's profile 1.
    dialog.Editor()->PickWindow(0);
    dialog.Editor()->TitleField().setText(QStringLiteral("News"));
    Finish(dialog, true);
    std::vector<ProfileRule> expected = {{"Firefox", "", "", 0}, {"Firefox", "firefox-esr", "News", 1}};
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    // The edited row is still current after the save, and the next EditSelected relies on that.
    EXPECT_EQ(dialog.Table().currentRow(), 1);

    // A rule without an application is refused with the program's words, and the stored one stays.
    dialog.EditSelected();
    dialog.Editor()->AppField().clear();
    // OK closes the editor even when the rule is refused. The refusal then appears in the dialog's
    // message text, not in the editor.
    Finish(dialog, true);
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_TRUE(dialog.MessagesText().contains(QStringLiteral("A rule needs an application.")));
}

// Rule c starts last and is moved without being selected again: a b c becomes a c b, then c a b,
// then a c b. This works only while the selection moves along with the rule.
TEST_F(RulesDialogTest, RemoveAndMovesChangeTheStoredOrderAndTheSelectionFollows) {
    Store({{"a", "", "", 0}, {"b", "", "", 1}, {"c", "", "", 2}});
    CRulesDlg dialog(Services());
    dialog.Table().selectRow(2);
    dialog.MoveSelected(-1);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(dialog.Table().currentRow(), 1);
    dialog.MoveSelected(-1);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"c", "a", "b"}));
    // Past the top nothing changes.
    dialog.MoveSelected(-1);
    // With c already in row 0 a move up has no place to go, so the order stays c a b and no change
    // is announced.
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"c", "a", "b"}));
    dialog.MoveSelected(+1);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(dialog.Table().item(1, CRulesDlg::kColumnApp)->text(), QStringLiteral("c"));
    // Two moves up and one down were saved; the attempt past the top is not counted.
    EXPECT_EQ(changes_, 3);

    // The selection is still on c in row 1, so c is what goes, leaving a and b.
    dialog.RemoveSelected();
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dialog.Table().rowCount(), 2);
    EXPECT_EQ(changes_, 4);
}

// Row 0 of the box stands for no fallback, so the stored profile is the row less one: row 2 is
// stored as 1, and row 0 as no value.
TEST_F(RulesDialogTest, TheFallbackChosenIsStoredAndShownAgain) {
    CRulesDlg dialog(Services());
    EXPECT_EQ(dialog.FallbackBox().currentIndex(), 0);  // nothing stored: the profile stays
    dialog.FallbackBox().setCurrentIndex(2);
    EXPECT_EQ(LoadRules(store_).rules.fallback, std::optional<int>(1));
    EXPECT_EQ(changes_, 1);
    // Going back to row 0 must take the stored fallback away rather than store a profile 0, which
    // would switch to the first profile.
    dialog.FallbackBox().setCurrentIndex(0);
    EXPECT_EQ(LoadRules(store_).rules.fallback, std::nullopt);

    // The text form counts profiles from 1, so "3" matches row 3 of the box. Writing it straight
    // to the store leaves changes_ at 2.
    ASSERT_TRUE(SetStoredFallback(store_, "3").Ok());
    dialog.Reload();
    EXPECT_EQ(dialog.FallbackBox().currentIndex(), 3);
    EXPECT_EQ(changes_, 2);  // showing the stored fallback saves nothing
}

TEST_F(RulesDialogTest, TheWatcherLineNamesTheWatcherOrSaysWhyNoneWorks) {
    struct Case {
        WatcherStatus status;
        QString line;
    };
    // A named watcher with a problem still works, so its note goes on a second line below the
    // name. Without a name the note says why nothing is watched, and the status's last value fills
    // the %s of its text: "Enable %s" becomes "Enable tessel@example".
    const Case cases[] = {
        {{"x11", WatcherProblem::None, ""}, QStringLiteral("Watching with x11")},
        {{"x11", WatcherProblem::XWaylandOnly, ""}, QStringLiteral("Watching with x11\nOnly XWayland programs.")},
        {{"", WatcherProblem::NoDisplay, ""}, QStringLiteral("Nothing watched: No display.")},
        {{"", WatcherProblem::ExtensionDisabled, "tessel@example"},
         QStringLiteral("Nothing watched: Enable tessel@example")},
    };
    for (const Case& c : cases) {
        // The status has to be in place before the dialog is made, because the line is read right
        // after construction, with no Reload between.
        status_ = c.status;
        CRulesDlg dialog(Services());
        EXPECT_EQ(dialog.WatcherLineText(), c.line) << c.line.toStdString();
        // The same note the bus and tesselctl info give.
        if (!c.status.Working()) {
            // Comparing with WatcherNote over the same texts ties the dialog to the shared
            // wording, so a note changed in just one of the two fails here.
            EXPECT_TRUE(dialog.WatcherLineText().endsWith(QString::fromStdString(WatcherNote(c.status, texts_))));
        }
    }
}

TEST_F(RulesDialogTest, ADamagedStoredEntryIsShownAndStaysShownAfterASave) {
    Store({{"a", "", "", 0}, {"b", "", "", 1}});
    // Stored entries are numbered from 0, so Rule01 is the second rule, b, and the message calls
    // it rule 2.
    ASSERT_TRUE(store_.Write(names::kRulesKey, "Rule01", SettingValue::String("{broken")));
    CRulesDlg dialog(Services());
    // The damaged entry gets no row; rule a stays usable beside it.
    EXPECT_EQ(dialog.Table().rowCount(), 1);
    EXPECT_EQ(dialog.MessagesText(), QStringLiteral("Rule 2 is damaged."));

    dialog.Add();
    dialog.Editor()->PickWindow(0);
    Finish(dialog, true);
    // The save wrote the list without the damaged entry; the dialog still says what was dropped.
    EXPECT_TRUE(LoadRules(store_).messages.empty());
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "Firefox"}));
    EXPECT_EQ(dialog.MessagesText(), QStringLiteral("Rule 2 is damaged."));
}

TEST_F(RulesDialogTest, TheControlsSitWhereTheLayoutFilesNameThem) {
    CRulesDlg dialog(Services());
    // Prepare returns an error text, empty on success. It loads the skin and places the controls
    // without showing the dialog, which is enough to check geometry.
    ASSERT_EQ(dialog.Prepare(), "");
    EXPECT_EQ(dialog.size(), QSize(660, 420));  // the background's size
    EXPECT_EQ(dialog.Table().geometry(), QRect(16, 60, 488, 240));
    EXPECT_EQ(dialog.FallbackBox().geometry(), QRect(280, 314, 200, 24));
    EXPECT_EQ(dialog.Button(CRulesDlg::kIdAdd).geometry(), QRect(520, 60, 124, 28));
    EXPECT_EQ(dialog.Button(CRulesDlg::kIdDown).geometry(), QRect(520, 206, 124, 28));
    EXPECT_EQ(dialog.Button(CRulesDlg::kIdClose).geometry(), QRect(520, 272, 124, 28));
    // The skinned buttons keep the dialog's texts, drawn over their faces.
    EXPECT_EQ(dialog.Button(CRulesDlg::kIdAdd).text(), QStringLiteral("Add..."));
    EXPECT_EQ(dialog.Button(CRulesDlg::kIdClose).text(), QStringLiteral("Close"));

    // Add prepares the editor's own skin itself, so its controls are already in place here.
    dialog.Add();
    CRuleEditorDlg* editor = dialog.Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->size(), QSize(500, 290));
    EXPECT_EQ(editor->PickList().geometry(), QRect(170, 62, 314, 24));
    EXPECT_EQ(editor->AppField().geometry(), QRect(170, 96, 314, 24));
    EXPECT_EQ(editor->ExecutableField().geometry(), QRect(170, 130, 314, 24));
    EXPECT_EQ(editor->TitleField().geometry(), QRect(170, 164, 314, 24));
    EXPECT_EQ(editor->ProfileBox().geometry(), QRect(170, 198, 160, 24));
    EXPECT_EQ(editor->OkButton().geometry(), QRect(290, 242, 94, 30));
    EXPECT_EQ(editor->OkButton().text(), QStringLiteral("OK"));
    EXPECT_EQ(editor->CancelButton().geometry(), QRect(390, 242, 94, 30));
    Finish(dialog, false);
    // Covers both skins: neither the dialog nor the editor reported a failure.
    EXPECT_TRUE(skinFailures_.empty());
}

TEST_F(RulesDialogTest, TheImageButtonsRunTheirCommands) {
    Store({{"a", "", "", 0}, {"b", "", "", 1}});
    CRulesDlg dialog(Services());
    // Unlike Prepare alone, Open also shows the dialog, and its result tells whether the skin
    // could be used.
    ASSERT_TRUE(dialog.Open());
    EXPECT_TRUE(dialog.isVisible());
    dialog.Table().selectRow(1);
    // Up, Down and Remove act in turn on the one selected rule, b: it goes above a, back below it,
    // and is then removed.
    dialog.Button(CRulesDlg::kIdUp).click();
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"b", "a"}));
    dialog.Button(CRulesDlg::kIdDown).click();
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "b"}));
    dialog.Button(CRulesDlg::kIdRemove).click();
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a"}));

    // Add and the editor's OK store a rule; Edit and the editor's Cancel leave it.
    dialog.Button(CRulesDlg::kIdAdd).click();
    ASSERT_NE(dialog.Editor(), nullptr);
    dialog.Editor()->PickWindow(0);
    // Clicks the real button instead of using Finish, so the connection from the button to accept
    // is tested too.
    dialog.Editor()->OkButton().click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Editor(), nullptr);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "Firefox"}));
    // No row is chosen here: the rule just added is the selected one, so Edit opens on Firefox.
    dialog.Button(CRulesDlg::kIdEdit).click();
    ASSERT_NE(dialog.Editor(), nullptr);
    EXPECT_EQ(dialog.Editor()->AppField().text(), QStringLiteral("Firefox"));
    dialog.Editor()->AppField().setText(QStringLiteral("changed"));
    dialog.Editor()->CancelButton().click();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Editor(), nullptr);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "Firefox"}));

    dialog.Button(CRulesDlg::kIdClose).click();
    EXPECT_FALSE(dialog.isVisible());
    // Opened again, it shows what was stored meanwhile.
    Store({{"c", "", "", 2}});
    // Opening loads the rules again; without that the table would still show a and Firefox from
    // before the close.
    ASSERT_TRUE(dialog.Open());
    ASSERT_EQ(dialog.Table().rowCount(), 1);
    EXPECT_EQ(dialog.Table().item(0, CRulesDlg::kColumnApp)->text(), QStringLiteral("c"));
    EXPECT_TRUE(skinFailures_.empty());
}

TEST_F(RulesDialogTest, ASkinThatCannotBeUsedIsReportedAndNothingOpens) {
    // The image goes before the dialog is prepared, so loading the skin fails and the report has
    // to name the missing file.
    std::filesystem::remove(dir_.File("Skins/rules_back.jpg"));
    CRulesDlg dialog(Services());
    EXPECT_FALSE(dialog.Open());
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(skinFailures_.size(), 1u);
    EXPECT_NE(skinFailures_[0].find("rules_back.jpg"), std::string::npos) << skinFailures_[0];

    // The editor's own skin: without its layout file Add opens nothing and stores nothing.
    std::filesystem::remove(dir_.File("Skins/RuleEditor.ini"));
    // Add is tried on a dialog that never opened. The editor's skin is loaded separately, so its
    // failure is reported as a second one and Editor() stays null.
    dialog.Add();
    EXPECT_EQ(dialog.Editor(), nullptr);
    EXPECT_EQ(skinFailures_.size(), 2u);
    EXPECT_TRUE(LoadRules(store_).rules.rules.empty());
    EXPECT_EQ(changes_, 0);
}

}  // namespace
}  // namespace tessel
