// The per-application rules dialog: the rules in order (application, program, title part, profile) with Add,
// Edit, Remove, Move up and Move down; the fallback when none matches; which window watcher follows the focus,
// or why none can. Every change is saved in the settings store at once and the program told, so that the
// switcher works with the new rules from the next focus change on. What the stored rules held that could not be
// used is shown, and stays shown while the dialog is open even once a save has written the list without it.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "base/settings_store.h"
#include "base/text_source.h"
#include "rules/rule_edits.h"
#include "ui/main/rule_editor_dlg.h"
#include "watchers/window_watcher.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tessel {

// What the rules dialog reaches the rest of the program through.
struct RulesDialogServices {
    SettingsStore* store = nullptr;     // required: where the rules are kept
    const TextSource* texts = nullptr;  // required: the user's language
    // The active watcher's status. Without one no watcher works.
    std::function<WatcherStatus()> watcherStatus;
    // The windows open now, offered when a rule is added or edited. Without one none are offered.
    std::function<std::vector<WindowIdentity>()> openWindows;
    // Called after each change of the stored rules (the switcher reads them again).
    std::function<void()> rulesChanged;
};

class CRulesDlg : public QDialog {
    Q_OBJECT
public:
    // Columns of the list.
    static constexpr int kColumnApp = 0;
    static constexpr int kColumnExecutable = 1;
    static constexpr int kColumnTitle = 2;
    static constexpr int kColumnProfile = 3;

    explicit CRulesDlg(RulesDialogServices services, QWidget* parent = nullptr);
    ~CRulesDlg() override;

    // Reads the rules and the watcher's status again and shows them.
    void Reload();

    // Add and Edit open the rule editor (window-modal); its OK stores the rule.
    void Add();
    void EditSelected();
    void RemoveSelected();
    // offset -1 moves the selected rule up, +1 down; the selection follows it.
    void MoveSelected(int offset);

    QTableWidget& Table() const { return *table_; }
    QComboBox& FallbackBox() const { return *fallback_; }
    QString WatcherLineText() const;
    // The stored entries that could not be used, and the last edit's refusal, one a line.
    QString MessagesText() const;
    // The rule editor while it is open, else null.
    CRuleEditorDlg* Editor() const { return editor_.get(); }

private:
    void OpenEditor(int number);
    void OnEditorDone(int number, int result);
    void OnFallbackChosen(int index);
    void Done(const RuleEditResult& result, int number, int select);
    void ShowRules(const ProfileRules& rules);
    void ShowWatcher();
    void ShowMessages();
    int SelectedNumber() const;
    std::string Text(std::string_view key) const;

    RulesDialogServices services_;
    QTableWidget* table_;
    QComboBox* fallback_;
    QLabel* watcherLine_;
    QLabel* messages_;
    QPushButton *add_, *edit_, *remove_, *up_, *down_;
    std::unique_ptr<CRuleEditorDlg> editor_;
    QStringList storedProblems_;  // what loading the rules found, kept while the dialog is open
    QString refusal_;             // why the last edit was refused; empty after one that worked
    bool showing_ = false;        // the fallback box is being filled, not chosen by the user
};

}  // namespace tessel
