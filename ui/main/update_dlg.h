// The firmware update dialog: the user picks the vendor's updater (a program in the package folder), may back
// the configuration up first, and Update switches the keyboard into boot mode, starts the updater detached and
// closes. The updater is checked before the keyboard is touched, so a file that cannot run never leaves the
// keyboard outside normal operation.
#pragma once

#include <QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/user_prompt.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"

class QLabel;
class QComboBox;

namespace tessel {

// How the window's backup (save-file dialog, then the save) ended.
enum class BackupOutcome { Cancelled, Saved, Failed };

// What the update dialog reaches the rest of the program through.
struct UpdateDialogServices {
    FixedPaths paths;              // program folder, the dialog's layout file and skin folder, package folder
    // Tells the keyboard to enter its boot mode, then calls entered with whether it took the command; none reads
    // as a keyboard that refuses boot mode.
    std::function<void(std::function<void(bool entered)>)> enterBootMode;
    UserPrompt* prompt = nullptr;  // required: every message and question goes through it
    // The text of a language key in the current language.
    std::function<std::string(std::string_view key)> text;
    // The window's backup: its save-file dialog and the save. Without one the backup button is disabled.
    std::function<BackupOutcome()> backup;
    // Asks for the updater, starting in the package folder; returns the chosen path, or empty when cancelled.
    // Without one the platform's open-file dialog asks, showing programs only.
    std::function<std::string(QWidget* parent, const std::filesystem::path& packageFolder)> chooseUpdater;
    // Tells the user that a skin picture of the dialog cannot be used (one line naming the file).
    std::function<void(const std::string& line)> reportSkinFailure;
};

class CTessel_DlgUpdate : public CBaseDialog {
    Q_OBJECT
public:
    // Control ids of the dialog's controls, which are also its commands.
    static constexpr int kIdPathLabel = 1179;
    static constexpr int kIdCancelUpdate = 1180;
    static constexpr int kIdUpdate = 1147;
    static constexpr int kIdList = 1178;
    static constexpr int kIdOpen = 1181;
    static constexpr int kIdBackup = 1182;

    CTessel_DlgUpdate(UpdateDialogServices services, QWidget* parent = nullptr);
    ~CTessel_DlgUpdate() override;

    // The entry from the main window: asks whether to go on (the keyboard leaves normal operation until the
    // updater has run), offers the backup, then shows the dialog modally. Returns true when the dialog was
    // shown; false when the user declined or the dialog's skin cannot be used.
    static bool ConfirmAndShow(QWidget* parent, UpdateDialogServices services);

    // Skin, state surfaces (built once per dialog) and control placement; the path label shows the updater
    // path. Returns an empty text, or one line naming the skin picture that cannot be used.
    std::string Prepare();

    void OnCommand(int command);
    // Open: asks for the updater; the updater path becomes the answer (a cancelled dialog clears it).
    void ChooseUpdater();
    // Update: checks the updater, switches the keyboard into boot mode, starts the updater and closes.
    void StartUpdate();
    // Once the keyboard has answered the boot-mode command: the updater started, or why not.
    void RunUpdater(const std::string& updater, bool bootModeEntered);
    // Cancel update: clears the updater path and closes.
    void CancelUpdate();
    // Backup: the window's backup, then a message saying whether it was saved.
    void Backup();

    // The updater path, one for the whole process: each showing starts with what the previous one left.
    static const std::string& UpdaterPath();
    static void SetUpdaterPath(std::string path);

    // The image button with this control id; any other id gives the backup button.
    CPngButton& Button(int controlId);
    // What the path label shows.
    QString PathLabelText() const;

protected:
    void OnSkinPictureFailed(const std::string& error) override;
    // Closing as Cancel does; the pictures are released.
    void reject() override;

private:
    void LoadStateSurfaces();
    void PlaceControls();
    void ShowPathLabel();
    void Tell(const std::string& text);
    std::string LangText(std::string_view key) const;

    UpdateDialogServices services_;
    std::unique_ptr<QLabel> pathLabel_;
    std::unique_ptr<CPngButton> cancelUpdateButton_, updateButton_, openButton_, backupButton_;
    std::unique_ptr<QComboBox> list_;  // part of the layout, never shown
    QImage normalSurface_;
    QImage overSurface_;  // hover face; also the pressed, disabled and checked face
    bool stateImagesLoaded_ = false;
};

}  // namespace tessel
