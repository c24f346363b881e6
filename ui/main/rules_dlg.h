// The per-application rules dialog: the rules in order (application, program, title part, profile) with Add,
// Edit, Remove, Move up and Move down; the fallback when none matches; which window watcher follows the focus,
// or why none can. Every change is saved in the settings store at once and the program told, so that the
// switcher works with the new rules from the next focus change on. What the stored rules held that could not be
// used is shown, and stays shown while the dialog is open even once a save has written the list without it. A
// skinned dialog like the program's others, placed from its layout file; it stays open beside the main window.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "base/settings_store.h"
#include "base/text_source.h"
#include "rules/rule_edits.h"
#include "ui/framework/dialog_faces.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"
#include "ui/main/rule_editor_dlg.h"
#include "watchers/window_watcher.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace tessel {

// What the rules dialog reaches the rest of the program through.
struct RulesDialogServices {
    // Program folder and skin folder: the layout files and pictures. The main window gives its own.
    FixedPaths paths;
    SettingsStore* store = nullptr;     // required: where the rules are kept
    const TextSource* texts = nullptr;  // required: the user's language
    // The active watcher's status. Without one no watcher works.
    std::function<WatcherStatus()> watcherStatus;
    // The windows open now, offered when a rule is added or edited. Without one none are offered.
    std::function<std::vector<WindowIdentity>()> openWindows;
    // Called after each change of the stored rules (the switcher reads them again).
    std::function<void()> rulesChanged;
    // Tells the user that a skin picture of the dialog or its editor cannot be used (one line naming the file).
    // The main window gives its own.
    std::function<void(const std::string& line)> reportSkinFailure;
};

class CRulesDlg : public CBaseDialog {
    Q_OBJECT
public:
    // Columns of the list.
    static constexpr int kColumnApp = 0;
    static constexpr int kColumnExecutable = 1;
    static constexpr int kColumnTitle = 2;
    static constexpr int kColumnProfile = 3;

    // Control ids of the image buttons.
    static constexpr int kIdAdd = 1;
    static constexpr int kIdEdit = 2;
    static constexpr int kIdRemove = 3;
    static constexpr int kIdUp = 4;
    static constexpr int kIdDown = 5;
    static constexpr int kIdClose = 6;

    explicit CRulesDlg(RulesDialogServices services, QWidget* parent = nullptr);
    ~CRulesDlg() override;

    // The button menu's item: a dialog not on screen is skinned and placed, then shown with the stored rules;
    // one on screen comes to the front. False, after reporting it, when the dialog's skin cannot be used.
    bool Open();
    // Skin, state surfaces (loaded on the first opening only) and control placement. Returns an empty text, or
    // one line naming the skin file that cannot be used.
    std::string Prepare();

    // Reads the rules and the watcher's status again and shows them.
    void Reload();

    // Add and Edit open the rule editor (window-modal); its OK stores the rule.
    void Add();
    void EditSelected();
    void RemoveSelected();
    // offset -1 moves the selected rule up, +1 down; the selection follows it.
    void MoveSelected(int offset);

    QTableWidget& Table() const { return *table_; }
    // The image button with this control id; any other id gives Close.
    CPngButton& Button(int controlId) const;
    QComboBox& FallbackBox() const { return *fallback_; }
    QString WatcherLineText() const;
    // The stored entries that could not be used, and the last edit's refusal, one a line.
    QString MessagesText() const;
    // The rule editor while it is open, else null.
    CRuleEditorDlg* Editor() const { return editor_.get(); }

protected:
    void OnSkinPictureFailed(const std::string& error) override;
    // Close, Escape and the window closing: the pictures are released until the next opening.
    void reject() override;
    void accept() override;

private:
    void PlaceControls();
    void OnCommand(int command);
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
    std::unique_ptr<QLabel> caption_, fallbackLabel_, watcherLine_, messages_;
    std::unique_ptr<QTableWidget> table_;
    std::unique_ptr<QComboBox> fallback_;
    std::unique_ptr<CPngButton> add_, edit_, remove_, up_, down_, close_;
    std::unique_ptr<CRuleEditorDlg> editor_;
    QStringList storedProblems_;      // what loading the rules found, kept while the dialog is open
    QString refusal_;                 // why the last edit was refused; empty after one that worked
    bool showing_ = false;            // the fallback box is being filled, not chosen by the user
    DialogFaces faces_;               // loaded on the first opening, kept for the life of the object
};

}  // namespace tessel
