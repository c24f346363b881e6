// The per-application rules dialog on the offscreen platform, over a settings store in memory: adding a rule
// from a window open now, editing, removing and moving rules, the fallback, the watcher's line and the entries
// of the stored rules that could not be used.
#include "ui/main/rules_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "base/memory_settings_store.h"
#include "base/settings_names.h"
#include "tests/support/fakes.h"
#include "watchers/watcher_note.h"

namespace tessel {
namespace {

std::vector<std::string> StoredApps(const SettingsStore& store) {
    std::vector<std::string> apps;
    for (const ProfileRule& rule : LoadRules(store).rules.rules) apps.push_back(rule.app);
    return apps;
}

class RulesDialogTest : public testing::Test {
protected:
    RulesDialogServices Services() {
        RulesDialogServices services;
        services.store = &store_;
        services.texts = &texts_;
        services.watcherStatus = [this] { return status_; };
        services.openWindows = [this] { return windows_; };
        services.rulesChanged = [this] { ++changes_; };
        return services;
    }
    void Store(std::vector<ProfileRule> rules) {
        ProfileRules stored;
        stored.rules = std::move(rules);
        ASSERT_TRUE(SaveRules(store_, stored));
    }
    // Ends the open editor as OK (or Cancel) does, and lets the editor go.
    static void Finish(CRulesDlg& dialog, bool ok) {
        ASSERT_NE(dialog.Editor(), nullptr);
        if (ok) {
            dialog.Editor()->accept();
        } else {
            dialog.Editor()->reject();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.Editor(), nullptr);
    }

    MemorySettingsStore store_;
    test::TableTexts texts_{{{"RULES_DLG_PROFILE", "Profile %d"},
                             {"RULES_DLG_WATCHER", "Watching with %s"},
                             {"RULES_DLG_NO_WATCHER", "Nothing watched: %s"},
                             {"RULES_DLG_NONE", "Nothing watched."},
                             {"RULES_DAMAGED_RULE", "Rule %d is damaged."},
                             {"RULES_NO_APP", "A rule needs an application."},
                             {"WATCHER_XWAYLAND_ONLY", "Only XWayland programs."},
                             {"WATCHER_NO_DISPLAY", "No display."},
                             {"WATCHER_EXTENSION_DISABLED", "Enable %s"}}};
    WatcherStatus status_{"x11", WatcherProblem::None, ""};
    std::vector<WindowIdentity> windows_{{"Firefox", "Navigator", "News - Mozilla Firefox", "firefox-esr", false},
                                         {"", "kitty-main", "vim notes.txt", "kitty", false}};
    int changes_ = 0;
};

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
    EXPECT_EQ(editor->AppField().text(), QStringLiteral("kitty-main"));
    EXPECT_EQ(editor->ExecutableField().text(), QStringLiteral("kitty"));
    // The fields stay editable by hand.
    editor->TitleField().setText(QStringLiteral("vim"));
    editor->ProfileBox().setCurrentIndex(2);
    Finish(dialog, true);

    const std::vector<ProfileRule> expected = {{"kitty-main", "kitty", "vim", 2}};
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_EQ(changes_, 1);
    ASSERT_EQ(dialog.Table().rowCount(), 1);
    EXPECT_EQ(dialog.Table().item(0, CRulesDlg::kColumnApp)->text(), QStringLiteral("kitty-main"));
    EXPECT_EQ(dialog.Table().item(0, CRulesDlg::kColumnProfile)->text(), QStringLiteral("3"));

    // Cancel stores nothing.
    dialog.Add();
    dialog.Editor()->PickWindow(0);
    Finish(dialog, false);
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_EQ(changes_, 1);
}

TEST_F(RulesDialogTest, EditReplacesTheRuleInItsPlaceAndARefusalIsShown) {
    Store({{"Firefox", "", "", 0}, {"Steam", "", "", 1}});
    CRulesDlg dialog(Services());
    dialog.Table().selectRow(1);
    dialog.EditSelected();
    ASSERT_NE(dialog.Editor(), nullptr);
    EXPECT_EQ(dialog.Editor()->AppField().text(), QStringLiteral("Steam"));
    EXPECT_EQ(dialog.Editor()->ProfileBox().currentIndex(), 1);
    dialog.Editor()->PickWindow(0);
    dialog.Editor()->TitleField().setText(QStringLiteral("News"));
    Finish(dialog, true);
    std::vector<ProfileRule> expected = {{"Firefox", "", "", 0}, {"Firefox", "firefox-esr", "News", 1}};
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_EQ(dialog.Table().currentRow(), 1);

    // A rule without an application is refused with the program's words, and the stored one stays.
    dialog.EditSelected();
    dialog.Editor()->AppField().clear();
    Finish(dialog, true);
    EXPECT_EQ(LoadRules(store_).rules.rules, expected);
    EXPECT_TRUE(dialog.MessagesText().contains(QStringLiteral("A rule needs an application.")));
}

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
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"c", "a", "b"}));
    dialog.MoveSelected(+1);
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(dialog.Table().item(1, CRulesDlg::kColumnApp)->text(), QStringLiteral("c"));
    EXPECT_EQ(changes_, 3);

    dialog.RemoveSelected();
    EXPECT_EQ(StoredApps(store_), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dialog.Table().rowCount(), 2);
    EXPECT_EQ(changes_, 4);
}

TEST_F(RulesDialogTest, TheFallbackChosenIsStoredAndShownAgain) {
    CRulesDlg dialog(Services());
    EXPECT_EQ(dialog.FallbackBox().currentIndex(), 0);  // nothing stored: the profile stays
    dialog.FallbackBox().setCurrentIndex(2);
    EXPECT_EQ(LoadRules(store_).rules.fallback, std::optional<int>(1));
    EXPECT_EQ(changes_, 1);
    dialog.FallbackBox().setCurrentIndex(0);
    EXPECT_EQ(LoadRules(store_).rules.fallback, std::nullopt);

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
    const Case cases[] = {
        {{"x11", WatcherProblem::None, ""}, QStringLiteral("Watching with x11")},
        {{"x11", WatcherProblem::XWaylandOnly, ""}, QStringLiteral("Watching with x11\nOnly XWayland programs.")},
        {{"", WatcherProblem::NoDisplay, ""}, QStringLiteral("Nothing watched: No display.")},
        {{"", WatcherProblem::ExtensionDisabled, "tessel@example"},
         QStringLiteral("Nothing watched: Enable tessel@example")},
    };
    for (const Case& c : cases) {
        status_ = c.status;
        CRulesDlg dialog(Services());
        EXPECT_EQ(dialog.WatcherLineText(), c.line) << c.line.toStdString();
        // The same note the bus and tesselctl info give.
        if (!c.status.Working()) {
            EXPECT_TRUE(dialog.WatcherLineText().endsWith(QString::fromStdString(WatcherNote(c.status, texts_))));
        }
    }
}

TEST_F(RulesDialogTest, ADamagedStoredEntryIsShownAndStaysShownAfterASave) {
    Store({{"a", "", "", 0}, {"b", "", "", 1}});
    ASSERT_TRUE(store_.Write(names::kRulesKey, "Rule01", SettingValue::String("{broken")));
    CRulesDlg dialog(Services());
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

}  // namespace
}  // namespace tessel
