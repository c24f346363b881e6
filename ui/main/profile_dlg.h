// The profile manager: a skinned dialog listing the keyboard's profile files, one of them checked as the
// active profile. The user adds new profile files, lists existing ones, removes rows, and Apply records the
// list in the settings and makes the checked row the keyboard's active profile.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/settings_store.h"
#include "base/user_prompt.h"
#include "ui/framework/dialog_faces.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"

class QTableWidget;
class QTableWidgetItem;

namespace tessel {

// What the profile manager reaches the rest of the program through.
struct ProfileDialogServices {
    FixedPaths paths;                   // program folder, the dialog's layout file and skin folder
    std::filesystem::path userFolder;   // the per-user folder: the profile cache file and new profiles
    SettingsStore* settings = nullptr;  // required: Apply writes the profile list here
    UserPrompt* prompt = nullptr;       // required: tells the user when a new profile file cannot be made
    // The text of a language key in the current language.
    std::function<std::string(std::string_view key)> text;
    // Creates the per-user folder when it is missing. Without one the folder is created here.
    std::function<void()> ensureUserFolder;
    // The keyboard's active profile, -1 when it is not known. Without one no row starts checked.
    std::function<int()> activeProfile;
    // Makes the index the keyboard's active profile (-1: none is checked; the keyboard is left as it is).
    std::function<void(int index)> setActiveProfile;
    // Before Apply: the window settles the key and macro edits the reload would throw away (asking whether to
    // apply them first). False stops the Apply with nothing changed. Without one Apply goes on.
    std::function<bool()> settlePendingEdits;
    // After Apply: the window reloads the configuration from the keyboard, rebuilds its profile menu and
    // clears its own pending-changes flag.
    std::function<void()> reloadProfile;
    // F1: the help page.
    std::function<void()> openHelp;
    // Asks for a new profile file (save dialog) starting at the suggested path; empty when cancelled. Without
    // one the platform's save-file dialog asks.
    std::function<std::string(QWidget* parent, const std::filesystem::path& suggested)> chooseNewFile;
    // Asks for an existing profile file (open dialog) in the given folder; empty when cancelled. Without one
    // the platform's open-file dialog asks.
    std::function<std::string(QWidget* parent, const std::filesystem::path& folder)> chooseExistingFile;
    // Tells the user that a skin picture of the dialog cannot be used (one line naming the file).
    std::function<void(const std::string& line)> reportSkinFailure;
};

class CTessel_DlgProfile : public CBaseDialog {
    Q_OBJECT
public:
    // Control ids of the dialog's controls, which are also its commands.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdList = 1007;
    static constexpr int kIdLoad = 1008;
    static constexpr int kIdAdd = 1010;
    static constexpr int kIdDelete = 1011;
    static constexpr int kIdApply = 1012;
    // Columns of the list.
    static constexpr int kColumnActive = 0;
    static constexpr int kColumnName = 1;
    static constexpr int kColumnFolder = 2;

    explicit CTessel_DlgProfile(ProfileDialogServices services, QWidget* parent = nullptr);
    ~CTessel_DlgProfile() override;

    // The main window's profile button: prepares the dialog and runs it modally. Returns false, after
    // reporting the failure, when the dialog's skin cannot be used.
    bool Run();
    // Skin, state surfaces (loaded on the first opening only), control placement and the list filled from the
    // profile cache; counts the dialog as open. Returns an empty text, or one line naming the skin picture
    // that cannot be used (the dialog is then not counted as open).
    std::string Prepare();

    // On screen exactly while the open count is above zero.
    int OpenCount() const { return openCount_; }
    bool IsOpen() const { return openCount_ > 0; }
    // The exit sequence and the keyboard leaving: an open dialog closes as Cancel does. It never refuses.
    bool AskToClose();

    void OnCommand(int command);
    // Add: a new default profile file, chosen in a save dialog, appended as a row.
    void AddProfile();
    // Load: an existing file appended as a row; the file is not read.
    void LoadProfile();
    // Delete: the first selected row is removed (the file stays); the next row, else the previous, is selected.
    void DeleteSelectedRow();
    // Apply: the rows written to the settings, the checked row made the active profile, the window reloaded.
    // False, with nothing done, when the window's pending edits could not be settled first.
    bool ApplyList();

    // The main window switched the active profile while the dialog is open: the row is checked and nothing
    // waits to be applied.
    void OnProfileSelected(int index);
    // Edits wait for Apply (a new profile added, or a check box changed).
    bool ChangesPending() const { return changesPending_; }

    // The image button with this control id; any other id gives the Apply button.
    CPngButton& Button(int controlId);
    QTableWidget& List() { return *list_; }
    int RowCount() const;
    // The row's file as it will be written to the settings.
    std::string RowPath(int row) const;
    // The first checked row, or -1.
    int CheckedRow() const;

protected:
    void OnSkinPictureFailed(const std::string& error) override;
    void keyPressEvent(QKeyEvent* event) override;
    // OK and Cancel, Escape and the window closing all end here: nothing waits, the dialog counts as closed and
    // releases its pictures. Rows added or removed since the last Apply are forgotten.
    void reject() override;
    void accept() override;

private:
    void PlaceControls();
    void LabelControls();
    void FillList();
    void AppendRow(const std::filesystem::path& file);
    void CheckOnly(int row);
    void OnItemChanged(QTableWidgetItem* item);
    void SetPending(bool pending);
    std::string LangText(std::string_view key) const;
    std::filesystem::path EnsureUserFolder();

    ProfileDialogServices services_;
    std::unique_ptr<CPngButton> okButton_, cancelButton_, addButton_, loadButton_, deleteButton_, applyButton_;
    std::unique_ptr<QTableWidget> list_;
    bool changesPending_ = false;
    int openCount_ = 0;
    bool updatingChecks_ = false;  // the dialog itself is changing check boxes
    DialogFaces faces_;  // loaded on the first opening, kept for the life of the object
};

}  // namespace tessel
