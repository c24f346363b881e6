// The firmware update dialog, placed from its layout file UpdateDlg.ini.
#include "ui/main/update_dlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "base/runnable_file.h"
#include "ui/framework/skin_placement.h"

namespace tessel {

namespace {

// The two state pictures, relative to the program folder: the normal face, and the hover face that also
// serves as the pressed, disabled and checked face.
constexpr const char* kUpdateDlgNormalPicture = "Skins/update_normal.jpg";
constexpr const char* kUpdateDlgOverPicture = "Skins/update_over.jpg";
// Colour of the path text on the dialog's dark background.
constexpr QRgb kPathTextColour = 0xE8E8E8;

#if !defined(_WIN32)
// Hides every file the user cannot run; folders stay so the user can look elsewhere.
class ProgramsOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // The row belongs to the source model, so the file is looked up there. With a source of
        // another type nothing can be judged and every row is shown.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};
#endif

// The platform's open-file dialog, starting in the package folder and showing programs only.
std::string AskForUpdater(QWidget* parent, const std::filesystem::path& packageFolder, const QString& title) {
    QFileDialog dialog(parent, title, QString::fromStdString(packageFolder.string()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
#if defined(_WIN32)
    dialog.setNameFilter(QStringLiteral("MyType Files (*.exe)"));
    dialog.setDefaultSuffix(QStringLiteral("exe"));
#else
    // Programs have no common name pattern here; the built-in dialog filters by the execute permission.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt applies a proxy model in its own dialog, not in a native one, so this depends on the
    // option set above. The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new ProgramsOnly(&dialog));
#endif
    // The empty result stands for a cancelled choice; ChooseUpdater stores it as it stores a path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

// The updater runs in the package folder, where its own files lie; when that folder is gone, in its own.
std::filesystem::path WorkingFolderFor(const std::filesystem::path& updater, const std::filesystem::path& package) {
    // The error_code form does not throw: a folder that cannot be examined counts as gone. With
    // the package folder missing, an updater at /tools/up/run is started in /tools/up.
    std::error_code error;
    return std::filesystem::is_directory(package, error) ? package : updater.parent_path();
}

// Outlives the single dialog, which is how a path chosen in one showing can appear in the next.
// The reference is writable; SetUpdaterPath assigns through it.
std::string& ProcessUpdaterPath() {
    static std::string path;
    return path;
}

}  // namespace

// The base class is built first and reads the skin paths from services before the member below
// moves them away.
CTessel_DlgUpdate::CTessel_DlgUpdate(UpdateDialogServices services, QWidget* parent)
    : CBaseDialog(parent, services.paths.updateSkinFile.string(), services.paths.updateSkinDir.string()),
      services_(std::move(services)) {
    pathLabel_ = std::make_unique<QLabel>(this);
    QPalette palette = pathLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(kPathTextColour));
    pathLabel_->setPalette(palette);
    list_ = std::make_unique<QComboBox>(this);
    // Hidden here but still placed with the other controls, since the layout has an entry for it.
    list_->hide();
    // Connects a button's click to OnCommand with the button's own id, so clicks and direct
    // commands take one path.
    auto make = [this](int id) {
        auto button = std::make_unique<CPngButton>(this, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    cancelUpdateButton_ = make(kIdCancelUpdate);
    updateButton_ = make(kIdUpdate);
    openButton_ = make(kIdOpen);
    backupButton_ = make(kIdBackup);
}

// Defined here because the header only declares QLabel and QComboBox, and unique_ptr needs the
// full types to delete them.
CTessel_DlgUpdate::~CTessel_DlgUpdate() = default;

// The dialog object is made before the first question, as its texts and prompt are needed for it,
// but nothing is visible until exec(). The outcome of the backup does not stop the showing; a
// declined first question or a failed Prepare does.
bool CTessel_DlgUpdate::ConfirmAndShow(QWidget* parent, UpdateDialogServices services) {
    if (services.prompt == nullptr) return false;
    CTessel_DlgUpdate dialog(std::move(services), parent);
    UserPrompt& prompt = *dialog.services_.prompt;
    if (!prompt.AskYesNo(dialog.LangText("UPDATE_CONFIRM"), false)) return false;
    if (dialog.services_.backup && prompt.AskYesNo(dialog.LangText("UPDATE_BACKUP_FIRST"), true)) dialog.Backup();
    if (const std::string failure = dialog.Prepare(); !failure.empty()) {
        if (dialog.services_.reportSkinFailure) dialog.services_.reportSkinFailure(failure);
        return false;
    }
    dialog.exec();
    return true;
}

// The order matters: the state pictures are loaded before the buttons receive them as faces, and
// the label is placed before ShowPathLabel shortens the path to its width.
std::string CTessel_DlgUpdate::Prepare() {
    if (std::string failure = ApplySkin(); !failure.empty()) return failure;
    setWindowTitle(QString::fromStdString(LangText("UPDATE_CAPTION")));
    if (!stateImagesLoaded_) LoadStateSurfaces();
    PlaceControls();
    openButton_->SetTooltip(QString::fromStdString(LangText("UPDATE_OPEN_TIP")), true);
    backupButton_->SetTooltip(QString::fromStdString(LangText("UPDATE_BACKUP_TIP")), true);
    updateButton_->SetTooltip(QString::fromStdString(LangText("UPDATE_START_TIP")), true);
    cancelUpdateButton_->SetTooltip(QString::fromStdString(LangText("UPDATE_CANCEL_TIP")), true);
    ShowPathLabel();
    return {};
}

void CTessel_DlgUpdate::LoadStateSurfaces() {
    // Set before loading, so a picture that failed is not tried or reported again by a later
    // Prepare on the same dialog.
    stateImagesLoaded_ = true;
    const std::string programDir = services_.paths.programDir.string();
    // A face picture that cannot be used leaves its buttons without a face; the dialog still works.
    for (auto [surface, picture] :
         {std::pair{&normalSurface_, kUpdateDlgNormalPicture}, std::pair{&overSurface_, kUpdateDlgOverPicture}}) {
        std::string error;
        if (!LoadStateSurface(*surface, programDir, picture, size(), &error)) OnSkinPictureFailed(error);
    }
}

void CTessel_DlgUpdate::PlaceControls() {
    const std::string& file = LayoutFile();
    PlaceControl(*pathLabel_, file, kSkinButtonSection, "CONTROL_UPStatic");
    PlaceControl(*list_, file, kSkinButtonSection, "CONTROL_UPCombox");
    // Five face slots share two pictures: the first slot is the normal face, the other four the
    // hover face.
    const FaceSet faces{&normalSurface_, &overSurface_, &overSurface_, &overSurface_, &overSurface_};
    PlaceImageButton(*cancelUpdateButton_, file, kSkinButtonSection, "CONTROL_CUPButton", faces);
    PlaceImageButton(*updateButton_, file, kSkinButtonSection, "CONTROL_UPButton", faces);
    PlaceImageButton(*openButton_, file, kSkinButtonSection, "CONTROL_OPENButton", faces);
    PlaceImageButton(*backupButton_, file, kSkinButtonSection, "CONTROL_BACKUPButton", faces);
    if (!services_.backup) backupButton_->setEnabled(false);
}

void CTessel_DlgUpdate::OnCommand(int command) {
    switch (command) {
        case kIdOpen: ChooseUpdater(); break;
        case kIdUpdate: StartUpdate(); break;
        case kIdCancelUpdate: CancelUpdate(); break;
        case kIdBackup: Backup(); break;
        default: break;
    }
}

void CTessel_DlgUpdate::ChooseUpdater() {
    const std::filesystem::path& package = services_.paths.packageDir;
    std::string chosen = services_.chooseUpdater
                             ? services_.chooseUpdater(this, package)
                             : AskForUpdater(this, package, QString::fromStdString(LangText("UPDATE_CAPTION")));
    // A cancelled choice replaces an earlier path with an empty one.
    SetUpdaterPath(std::move(chosen));
    ShowPathLabel();
    repaint();
}

// Goes from the harmless checks to the step that changes the keyboard: the file, then whether boot
// mode can be requested at all, and last the request itself.
void CTessel_DlgUpdate::StartUpdate() {
    // A copy, not a reference to the process-wide path: RunUpdater clears that path before it
    // starts the program and would otherwise be left with an empty name.
    const std::string updater = UpdaterPath();
    switch (CheckRunnableFile(updater)) {
        case RunnableCheck::Missing: Tell(LangText("UPDATE_NO_FILE")); return;
        // Found out now, while the keyboard still works normally.
        case RunnableCheck::NotRunnable: Tell(LangText("UPDATE_CANNOT_RUN")); return;
        case RunnableCheck::Runnable: break;
    }
    if (!services_.enterBootMode) {
        Tell(LangText("UPDATE_NO_BOOT_MODE"));
        return;
    }
    // The answer may come after the dialog has been destroyed. The pointer is then null and the
    // updater is not started.
    QPointer<CTessel_DlgUpdate> self(this);
    services_.enterBootMode([self, updater](bool entered) {
        if (self != nullptr) self->RunUpdater(updater, entered);
    });
}

void CTessel_DlgUpdate::RunUpdater(const std::string& updater, bool bootModeEntered) {
    // The updater path is kept in this case, so the user can press Update again without choosing
    // the file anew.
    if (!bootModeEntered) {
        Tell(LangText("UPDATE_NO_BOOT_MODE"));
        return;
    }
    SetUpdaterPath({});
    const std::filesystem::path folder = WorkingFolderFor(updater, services_.paths.packageDir);
    // A detached process goes on running when this program ends. The result tells whether it could
    // be started, not how the update went.
    if (QProcess::startDetached(QString::fromStdString(updater), {}, QString::fromStdString(folder.string()))) {
        reject();
        return;
    }
    Tell(LangText("UPDATE_CANNOT_RUN"));
}

void CTessel_DlgUpdate::CancelUpdate() {
    // Cleared here because reject() leaves the path alone: closing with Escape keeps it for the
    // next showing, the Cancel button does not.
    SetUpdaterPath({});
    reject();
}

// Runs both from the button and from ConfirmAndShow before the dialog is visible. A cancelled
// backup gets no message, as the user ended it or nothing was started.
void CTessel_DlgUpdate::Backup() {
    if (!services_.backup) return;
    switch (services_.backup()) {
        case BackupOutcome::Saved: Tell(LangText("UPDATE_BACKUP_DONE")); break;
        case BackupOutcome::Failed: Tell(LangText("UPDATE_BACKUP_FAILED")); break;
        case BackupOutcome::Cancelled: break;
    }
}

const std::string& CTessel_DlgUpdate::UpdaterPath() { return ProcessUpdaterPath(); }

void CTessel_DlgUpdate::SetUpdaterPath(std::string path) { ProcessUpdaterPath() = std::move(path); }

CPngButton& CTessel_DlgUpdate::Button(int controlId) {
    switch (controlId) {
        case kIdCancelUpdate: return *cancelUpdateButton_;
        case kIdUpdate: return *updateButton_;
        case kIdOpen: return *openButton_;
        default: return *backupButton_;
    }
}

// May be the shortened form; UpdaterPath() has the full one.
QString CTessel_DlgUpdate::PathLabelText() const { return pathLabel_->text(); }

// The label shows the whole path when it fits, else its middle is elided; the tooltip always holds all of it.
void CTessel_DlgUpdate::ShowPathLabel() {
    const QString path = QString::fromStdString(UpdaterPath());
    pathLabel_->setToolTip(path);
    // Measured against the label's present width, so the label must already have been placed.
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, pathLabel_->width()));
}

void CTessel_DlgUpdate::Tell(const std::string& text) {
    if (services_.prompt != nullptr) services_.prompt->ShowMessage(text);
}

std::string CTessel_DlgUpdate::LangText(std::string_view key) const {
    // Without a text service the key itself is shown, which keeps messages and captions from being
    // blank.
    return services_.text ? services_.text(key) : std::string(key);
}

// Reported once the show is over, so that a message box never opens inside the show.
void CTessel_DlgUpdate::OnSkinPictureFailed(const std::string& error) {
    if (!services_.reportSkinFailure) return CBaseDialog::OnSkinPictureFailed(error);
    // The zero timer fires once an event loop runs, and is dropped if the dialog is destroyed
    // first. Both values are copied, since error is a reference that may be gone by then.
    QTimer::singleShot(0, this, [report = services_.reportSkinFailure, error] { report(error); });
}

// Cancel and a successful start of the updater both close through here, so the skin is released on
// either path before the base class ends the dialog.
void CTessel_DlgUpdate::reject() {
    ReleaseSkin();
    CBaseDialog::reject();
}

}  // namespace tessel
