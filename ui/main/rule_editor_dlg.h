// One per-application rule, added or edited: a pick list of the windows open now fills in the application id and
// the program of the one chosen, so that nobody has to guess a window's class; every field stays editable.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/profile_rules.h"
#include "rules/window_identity.h"

class QComboBox;
class QLineEdit;

namespace tessel {

class CRuleEditorDlg : public QDialog {
    Q_OBJECT
public:
    // The text of a language key in the current language.
    using TextLookup = std::function<std::string(std::string_view key)>;

    // start: the rule the fields show first (an empty one for a new rule); windows: what the pick list offers.
    CRuleEditorDlg(const ProfileRule& start, std::vector<WindowIdentity> windows, TextLookup text,
                   QWidget* parent = nullptr);

    // The rule as the fields hold it now (checked by whoever stores it).
    ProfileRule Rule() const;
    // Fills the fields from the window at index of the offered list (0-based; the pick list's first row is its
    // prompt): its application id, and its program when known. The title is left as it is: a window's whole
    // title (a page, a document) rarely names the program for long.
    void PickWindow(int index);

    const std::vector<WindowIdentity>& OfferedWindows() const { return windows_; }
    QComboBox& PickList() const { return *pickList_; }
    QLineEdit& AppField() const { return *app_; }
    QLineEdit& ExecutableField() const { return *executable_; }
    QLineEdit& TitleField() const { return *title_; }
    QComboBox& ProfileBox() const { return *profile_; }

private:
    std::vector<WindowIdentity> windows_;
    QComboBox* pickList_;
    QLineEdit* app_;
    QLineEdit* executable_;
    QLineEdit* title_;
    QComboBox* profile_;
};

// The style sheet of the rules dialog and its editor: the dark faces and light text of the program's skinned
// windows, for dialogs built of standard controls.
const QString& RulesDialogStyle();

// The name a window goes by in the pick list and the rules: its WM_CLASS class or app id, else its instance.
std::string WindowAppId(const WindowIdentity& window);

}  // namespace tessel
