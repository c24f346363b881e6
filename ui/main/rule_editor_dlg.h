// One per-application rule, added or edited: a pick list of the windows open now fills in the application id and
// the program of the one chosen, so that nobody has to guess a window's class; every field stays editable. A
// skinned dialog placed from its layout file, with image buttons for OK and Cancel.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"
#include "rules/profile_rules.h"
#include "rules/window_identity.h"
#include "ui/framework/dialog_faces.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessel {

class CRuleEditorDlg : public CBaseDialog {
    Q_OBJECT
public:
    // The text of a language key in the current language.
    using TextLookup = std::function<std::string(std::string_view key)>;

    // start: the rule the fields show first (an empty one for a new rule); windows: what the pick list offers;
    // paths: the program folder and the skin folder the layout file and pictures lie in.
    CRuleEditorDlg(const ProfileRule& start, std::vector<WindowIdentity> windows, TextLookup text,
                   const FixedPaths& paths, QWidget* parent = nullptr);
    ~CRuleEditorDlg() override;

    // Skin, state surfaces and control placement. Returns an empty text, or one line naming the skin file that
    // cannot be used (the editor is then not to be shown).
    std::string Prepare();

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
    CPngButton& OkButton() const { return *ok_; }
    CPngButton& CancelButton() const { return *cancel_; }

    // Tells the user that a skin picture of the editor cannot be used (one line naming the file).
    std::function<void(const std::string& line)> reportSkinFailure;

    // OK (and Enter) and Cancel (and Escape, closing) end the editor; the pictures are released.
    using CBaseDialog::accept;
    void reject() override;

protected:
    void OnSkinPictureFailed(const std::string& error) override;
    // Enter ends the editor as OK does, as a dialog's default button would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceControls();

    std::vector<WindowIdentity> windows_;
    std::string programDir_;
    std::unique_ptr<QLabel> caption_, pickLabel_, appLabel_, executableLabel_, titleLabel_, profileLabel_;
    std::unique_ptr<QComboBox> pickList_;
    std::unique_ptr<QLineEdit> app_, executable_, title_;
    std::unique_ptr<QComboBox> profile_;
    std::unique_ptr<CPngButton> ok_, cancel_;
    DialogFaces faces_;
};

// The name a window goes by in the pick list and the rules: its WM_CLASS class or app id, else its instance.
std::string WindowAppId(const WindowIdentity& window);

}  // namespace tessel
