// The profile manager, placed from its layout file Profile.ini.
#include "ui/main/profile_dlg.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>
#include <system_error>

#include "config/image_file.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_list.h"
#include "ui/framework/skin_placement.h"
#include "ui/framework/qt_strings.h"

namespace tessel {

namespace {

namespace fs = std::filesystem;

// The state pictures, relative to the program folder; the pressed face also serves as the disabled face.
constexpr DialogFacePictures kProfileDlgPictures{"Skins/Profile_normal.jpg", "Skins/Profile_over.jpg",
                                                 "Skins/Profile_down.jpg", nullptr};
// Column widths of the list, in pixels: check box, file name, folder.
constexpr int kColumnWidths[] = {60, 120, 230};
// Profile files: the file dialogs' filters and the extension a typed name gets.
const QStringList kProfileFilters = {QStringLiteral("(*.fwc)"), QStringLiteral("(*.*)")};
constexpr const char* kProfileSuffix = "fwc";
// Where the row keeps its whole file path (on the name cell).
constexpr int kPathRole = Qt::UserRole;

// The platform's file dialog for profile files. save: a new file, starting with the suggested name (an
// existing file is replaced only after the user confirms); else an existing file in the folder.
std::string AskForProfileFile(QWidget* parent, const QString& title, const fs::path& start, bool save) {
    QFileDialog dialog(parent, title);
    dialog.setNameFilters(kProfileFilters);
    // The suffix has no leading dot. Qt adds it only to a name typed without an extension: "game"
    // becomes "game.fwc", while "game.bin" stays as it is.
    dialog.setDefaultSuffix(QString::fromLatin1(kProfileSuffix));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // For saving, start is a whole file path and is split into the folder to open and the name
        // to fill in; for opening, start is the folder itself.
        dialog.setDirectory(Qs(start.parent_path().string()));
        dialog.selectFile(Qs(start.filename().string()));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(Qs(start.string()));
    }
    // Cancelling and an empty selection both give an empty string, on which the callers stop
    // without touching the list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

// setFlags replaces the item's default flags, so a cell cannot be edited, and the user can toggle
// a check box in it only when extraFlags asks for that. The table takes ownership of the item in
// setItem.
QTableWidgetItem* MakeCell(const QString& text, Qt::ItemFlags extraFlags = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | extraFlags);
    return item;
}

}  // namespace

// The base class is built first, so the skin paths are read from services before it is moved into
// services_; the constructor body must not read the parameter. Rows, texts and positions are left
// to Prepare, which sets them at each opening.
CTessel_DlgProfile::CTessel_DlgProfile(ProfileDialogServices services, QWidget* parent)
    : CBaseDialog(parent, services.paths.profileSkinFile.string(), services.paths.profileSkinDir.string()),
      services_(std::move(services)) {
    list_ = std::make_unique<QTableWidget>(0, 3, this);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, kColumnWidths[column]);
    // This signal also comes for changes made in code; updatingChecks_ tells those from the
    // user's.
    connect(list_.get(), &QTableWidget::itemChanged, this, &CTessel_DlgProfile::OnItemChanged);
    auto make = [this](int id) {
        auto button = std::make_unique<CPngButton>(this, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    okButton_ = make(kIdOk);
    cancelButton_ = make(kIdCancel);
    addButton_ = make(kIdAdd);
    loadButton_ = make(kIdLoad);
    deleteButton_ = make(kIdDelete);
    applyButton_ = make(kIdApply);
}

// Defined here because the header only declares QTableWidget and its unique_ptr needs the full
// type to delete it. The controls are members, so they are gone from the child list before the
// base class deletes its remaining children.
CTessel_DlgProfile::~CTessel_DlgProfile() = default;

// A call while the dialog is already open counts as success and starts no second modal loop.
bool CTessel_DlgProfile::Run() {
    if (IsOpen()) return true;
    if (const std::string failure = Prepare(); !failure.empty()) {
        if (services_.reportSkinFailure) services_.reportSkinFailure(failure);
        return false;
    }
    // The result is ignored because accept also finishes through reject, so exec() gives Rejected
    // for OK too.
    exec();
    return true;
}

// ApplySkin goes first because its failure ends the opening before anything is counted. The state
// surfaces must be loaded before PlaceControls, which hands them to the buttons. A state picture
// that fails is only reported, and the opening goes on.
std::string CTessel_DlgProfile::Prepare() {
    if (std::string failure = ApplySkin(); !failure.empty()) return failure;
    ++openCount_;
    faces_.LoadOnce(kProfileDlgPictures, services_.paths.programDir.string(), size(),
                    [this](const std::string& error) { OnSkinPictureFailed(error); });
    PlaceControls();
    LabelControls();
    FillList();
    return {};
}

void CTessel_DlgProfile::PlaceControls() {
    const std::string& file = LayoutFile();
    const FaceSet faces = faces_.Faces();
    PlaceImageButton(*okButton_, file, kSkinButtonSection, "CONTROL_OK", faces);
    PlaceImageButton(*cancelButton_, file, kSkinButtonSection, "CONTROL_CANCEL", faces);
    PlaceImageButton(*addButton_, file, kSkinButtonSection, "FUNC_ADD", faces);
    PlaceImageButton(*loadButton_, file, kSkinButtonSection, "FUNC_LOAD", faces);
    PlaceImageButton(*deleteButton_, file, kSkinButtonSection, "FUNC_DELETE", faces);
    PlaceImageButton(*applyButton_, file, kSkinButtonSection, "CONTROL2_APPLY", faces);
    PlaceControl(*list_, file, kSkinButtonSection, "PROGRAM_LIST");
}

// The texts are fetched again at each opening, so a language changed in between shows the next
// time the dialog opens.
void CTessel_DlgProfile::LabelControls() {
    setWindowTitle(Qs(LangText("PROFILE_MANAGER_CAPTION")));
    list_->setHorizontalHeaderLabels({Qs(LangText("PROFILE_COLUMN_ACTIVE")), Qs(LangText("PROFILE_COLUMN_NAME")),
                                      Qs(LangText("PROFILE_COLUMN_PATH"))});
    okButton_->SetTooltip(Qs(LangText("PROFILE_OK")), true);
    cancelButton_->SetTooltip(Qs(LangText("PROFILE_CANCLE")), true);
    applyButton_->SetTooltip(Qs(LangText("PROFILE_APPLY")), true);
    addButton_->SetTooltip(Qs(LangText("PROFILE_ADD_TIP")), true);
    loadButton_->SetTooltip(Qs(LangText("PROFILE_LOAD_TIP")), true);
    deleteButton_->SetTooltip(Qs(LangText("PROFILE_DELETE_TIP")), true);
}

void CTessel_DlgProfile::FillList() {
    // The guard covers only the clearing. AppendRow raises and lowers it itself, so a guard set
    // around the loop below would be lost after the first row.
    updatingChecks_ = true;
    list_->setRowCount(0);
    updatingChecks_ = false;
    for (const fs::path& file : ProfileRows(services_.settings, services_.userFolder)) AppendRow(file);
    // Without the service the index is -1 and the rows stay unchecked, as AppendRow makes them. An
    // index beyond the last row also leaves none checked.
    const int active = services_.activeProfile ? services_.activeProfile() : -1;
    if (active >= 0 && active < kOnBoardProfileCount) CheckOnly(active);
    SetPending(false);
}

// Rows go at the end, so the row number is also the file's position in the list that ApplyList
// writes. The file is not compared with rows already present.
void CTessel_DlgProfile::AppendRow(const fs::path& file) {
    updatingChecks_ = true;
    const int row = list_->rowCount();
    list_->insertRow(row);
    auto* check = MakeCell(QString(), Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    list_->setItem(row, kColumnActive, check);
    auto* name = MakeCell(Qs(ProfileRowName(row, file, services_.userFolder,
                                            [this](std::string_view key) { return LangText(key); })));
    // The text shown comes from ProfileRowName and need not be the file name, so the whole path is
    // kept beside it for RowPath.
    name->setData(kPathRole, Qs(file.string()));
    list_->setItem(row, kColumnName, name);
    // Joining an empty path adds the trailing separator: "/data/a.fwc" is shown as "/data/".
    list_->setItem(row, kColumnFolder, MakeCell(Qs((file.parent_path() / "").string())));
    updatingChecks_ = false;
}

// A row of -1 or one past the end unchecks everything. Without the guard, each setCheckState that
// changes a box would come back through OnItemChanged and mark the list as edited.
void CTessel_DlgProfile::CheckOnly(int row) {
    updatingChecks_ = true;
    for (int r = 0; r < list_->rowCount(); ++r)
        if (QTableWidgetItem* item = list_->item(r, kColumnActive))
            item->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
    updatingChecks_ = false;
}

// Unchecking the active row is an edit as well: no row is then checked, and the next Apply passes
// -1 to setActiveProfile. If row 0 is checked and the user checks row 2, CheckOnly(2) clears row 0
// and one pending change is recorded.
void CTessel_DlgProfile::OnItemChanged(QTableWidgetItem* item) {
    if (updatingChecks_ || item == nullptr || item->column() != kColumnActive) return;
    // Single-check list: the row checked now is the only one checked.
    if (item->checkState() == Qt::Checked) CheckOnly(item->row());
    SetPending(true);
}

// Sets the flag and the Apply button together. LoadProfile and DeleteSelectedRow enable only the
// button, so ChangesPending() keeps its value after them.
void CTessel_DlgProfile::SetPending(bool pending) {
    changesPending_ = pending;
    applyButton_->setEnabled(pending);
}

void CTessel_DlgProfile::OnCommand(int command) {
    switch (command) {
        case kIdAdd: AddProfile(); break;
        case kIdLoad: LoadProfile(); break;
        case kIdDelete: DeleteSelectedRow(); break;
        case kIdApply: ApplyList(); break;
        case kIdOk: accept(); break;
        case kIdCancel: reject(); break;
        default: break;
    }
}

// The path is returned whether or not the folder could be made. The error_code form keeps
// create_directories from throwing on a file system error.
fs::path CTessel_DlgProfile::EnsureUserFolder() {
    if (services_.ensureUserFolder) {
        services_.ensureUserFolder();
    } else {
        std::error_code error;  // a folder that cannot be made shows up when the file is written
        fs::create_directories(services_.userFolder, error);
    }
    return services_.userFolder;
}

void CTessel_DlgProfile::AddProfile() {
    // The folder is made before the user is asked, so the dialog can start in it; it remains if
    // the user then cancels.
    const fs::path suggested = EnsureUserFolder() / LangText("PROFILE_NEW");
    const std::string chosen = services_.chooseNewFile
                                   ? services_.chooseNewFile(this, suggested)
                                   : AskForProfileFile(this, Qs(LangText("PROFILE_ADD_TIP")), suggested, true);
    if (chosen.empty()) return;
    // A row only for a file that exists: a list naming a file that could not be made would be applied as if
    // it were there.
    if (CreateImageFile(chosen) != 1) {
        if (services_.prompt != nullptr) services_.prompt->ShowMessage(LangText("PROFILE_CREATE_FAILED"));
        return;
    }
    AppendRow(chosen);
    SetPending(true);
}

void CTessel_DlgProfile::LoadProfile() {
    const fs::path folder = EnsureUserFolder();
    const std::string chosen = services_.chooseExistingFile
                                   ? services_.chooseExistingFile(this, folder)
                                   : AskForProfileFile(this, Qs(LangText("PROFILE_LOAD_TIP")), folder, false);
    if (chosen.empty()) return;
    AppendRow(chosen);
    applyButton_->setEnabled(true);
}

void CTessel_DlgProfile::DeleteSelectedRow() {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    int row = selected.constFirst().row();
    for (const QModelIndex& index : selected) row = std::min(row, index.row());
    list_->removeRow(row);
    // The row that moved up into the gap is selected, or the new last one. With four rows,
    // deleting row 1 selects row 1 again, and deleting row 3 selects min(3, 2) = 2.
    if (list_->rowCount() > 0) list_->selectRow(std::min(row, list_->rowCount() - 1));
    applyButton_->setEnabled(true);
}

// The list is written first, then the profile is switched, and the reload comes last so that it
// runs with the new profile already set. A list that cannot be saved is reported but does not stop
// the other steps.
bool CTessel_DlgProfile::ApplyList() {
    if (services_.settlePendingEdits && !services_.settlePendingEdits()) return false;
    const int rows = RowCount();
    if (services_.settings != nullptr) {
        std::vector<fs::path> files;
        for (int row = 0; row < rows; ++row) files.emplace_back(RowPath(row));
        // Rows that are not kept would be gone after a restart: the user is told.
        if (!WriteProfileList(*services_.settings, files) && services_.prompt != nullptr)
            services_.prompt->ShowMessage(LangText("PROFILE_LIST_SAVE_FAILED"));
    }
    int checked = CheckedRow();
    // Rows from kOnBoardProfileCount on have no on-board profile of their own, so checking one
    // activates profile 0. A value of -1 passes through unchanged.
    if (checked >= kOnBoardProfileCount) checked = 0;
    if (services_.setActiveProfile) services_.setActiveProfile(checked);
    if (services_.reloadProfile) services_.reloadProfile();
    SetPending(false);
    return true;
}

// Only the display follows here. setActiveProfile and reloadProfile are not called, since the
// window has already made the switch.
void CTessel_DlgProfile::OnProfileSelected(int index) {
    if (!IsOpen()) return;
    CheckOnly(index);
    SetPending(false);
}

bool CTessel_DlgProfile::AskToClose() {
    if (IsOpen()) reject();
    return true;
}

void CTessel_DlgProfile::accept() {
    // The list stays open while edits that could not be applied wait in the window.
    if (ApplyList()) reject();
}

void CTessel_DlgProfile::reject() {
    SetPending(false);
    // The test keeps the count from going below zero when the dialog was not open. The count drops
    // before QDialog::reject ends the modal loop, so IsOpen() is already false when exec() returns
    // in Run.
    if (openCount_ > 0) --openCount_;
    ReleaseSkin();
    QDialog::reject();
}

// F1 is consumed even when no help service is set; other keys go on to the base class.
void CTessel_DlgProfile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (services_.openHelp) services_.openHelp();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

void CTessel_DlgProfile::OnSkinPictureFailed(const std::string& error) {
    if (services_.reportSkinFailure) services_.reportSkinFailure(error);
}

// The result is a reference and cannot be null, so an unknown id has to map to some button.
CPngButton& CTessel_DlgProfile::Button(int controlId) {
    switch (controlId) {
        case kIdOk: return *okButton_;
        case kIdCancel: return *cancelButton_;
        case kIdAdd: return *addButton_;
        case kIdLoad: return *loadButton_;
        case kIdDelete: return *deleteButton_;
        default: return *applyButton_;
    }
}

int CTessel_DlgProfile::RowCount() const { return list_->rowCount(); }

// A row outside the list has no name cell and gives an empty path.
std::string CTessel_DlgProfile::RowPath(int row) const {
    const QTableWidgetItem* name = list_->item(row, kColumnName);
    return name == nullptr ? std::string() : name->data(kPathRole).toString().toStdString();
}

int CTessel_DlgProfile::CheckedRow() const {
    for (int row = 0; row < list_->rowCount(); ++row)
        if (const QTableWidgetItem* item = list_->item(row, kColumnActive); item && item->checkState() == Qt::Checked)
            return row;
    return -1;
}

// Without a text service the key itself is shown, and AddProfile then suggests a file named
// PROFILE_NEW.
std::string CTessel_DlgProfile::LangText(std::string_view key) const {
    return services_.text ? services_.text(key) : std::string(key);
}

}  // namespace tessel
