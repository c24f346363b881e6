// The main window's commands above the keyboard picture: profiles and their menu, report rate, the flip view,
// and the button menu's backup and restore.
#include <QCursor>
#include <QMenu>

#include "base/settings_names.h"
#include "device/lighting_record.h"
#include "profiles/apply_changes.h"
#include "profiles/backup_restore.h"
#include "profiles/profile_cache.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {

namespace {

// The window's side of a profile switch.
class SwitchingWindow : public ProfileSwitchWindow {
public:
    SwitchingWindow(CTesselDlg& window, std::function<bool()> keyEditorOpen)
        : window_(window), keyEditorOpen_(std::move(keyEditorOpen)) {}
    bool KeyEditorOpen() const override { return keyEditorOpen_ && keyEditorOpen_(); }
    bool ChangesPending() const override { return window_.ChangesPending(); }
    void ApplyPendingChanges() override {
        window_.ApplyChanges();
        window_.Apply().WaitUntilIdle();
    }

private:
    CTesselDlg& window_;
    std::function<bool()> keyEditorOpen_;
};

}  // namespace

ProfileSwitchContext CTesselDlg::SwitchContext() {
    const KeyboardConnection& c = sync_->Connection();
    return {*c.sets,       *c.link,
            *c.app,        *c.prompt,
            *c.texts,      GetProfileCachePath(c.userFiles.folder, 0),
            *keyboardMap_, sync_->GKeyBankIsB()};
}

void CTesselDlg::OnReportRate(int rate) {
    const KeyboardConnection& c = sync_->Connection();
    profileBar_->MarkReportRate(rate);
    if (c.link != nullptr) WriteReportRate(*c.link, sync_->UiProfile(), rate);
}

void CTesselDlg::OnProfileButton(int profile) {
    sync_->SetUiProfile(profile);
    sync_->OnLightingChanged();
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || apply_->Busy()) return;
    if (c.app->activeProfile.load() == profile) return;
    if (SelectProfile(profile) == 0) return;
    profileBar_->MarkProfile(profile);
}

int CTesselDlg::SelectProfile(int index) {
    if (!sync_->Connection().Complete() || apply_->Busy()) return 0;
    ProfileSwitchContext context = SwitchContext();
    SwitchingWindow window(*this, services_.keyEditorOpen);
    const int switched = tessel::SelectProfile(context, window, index);
    if (switched != 0) RebuildProfileMenu();
    return switched;
}

void CTesselDlg::RebuildProfileMenu() {
    const KeyboardConnection& c = sync_->Connection();
    const int active = c.app != nullptr ? c.app->activeProfile.load() : -1;
    const std::filesystem::path folder = c.userFiles.folder;
    profileBar_->RebuildProfileMenu(
        active, QString::fromStdString(Text("DEFAULT_PROFILE_NAME")),
        [&folder](int profile) { return QString::fromStdString(GetProfileCachePath(folder, profile).stem().string()); },
        QString::fromStdString(Text("PROFILE_TIP")));
}

void CTesselDlg::ShowProfileMenu() {
    activateWindow();
    profileBar_->ProfileMenu().exec(QCursor::pos());
}

void CTesselDlg::ShowButtonMenu() {
    QMenu menu(this);
    menu.addAction(QString::fromStdString(Text("MENU_1")), this, [this] { OnCommand(command_id::kRestore); });
    menu.addAction(QString::fromStdString(Text("MENU_2")), this, [this] { OnCommand(command_id::kBackup); });
    menu.exec(QCursor::pos());
}

int CTesselDlg::FlipValue() const {
    return services_.settings != nullptr && ReadProfileFlag(*services_.settings, names::kFlipValue) ? 1 : 0;
}

void CTesselDlg::ToggleFlipView() {
    const int flipped = FlipValue() == 0 ? 1 : 0;
    if (services_.settings != nullptr) WriteProfileFlag(*services_.settings, names::kFlipValue, flipped);
    keyboardMap_->ApplyFlipView(flipped);
}

void CTesselDlg::BackupToChosenFile() {
    const KeyboardConnection& c = sync_->Connection();
    if (!services_.chooseConfigurationFile || c.sets == nullptr || apply_->Busy()) return;
    const std::string path = services_.chooseConfigurationFile(true);
    if (path.empty()) return;
    // A failed save would otherwise go unnoticed: the user would rely on a backup that does not exist.
    if (BackupConfiguration(*c.sets, path) != 1) services_.prompt->ShowMessage(Text("MAIN_BACKUP_FAILED"));
}

void CTesselDlg::RestoreFromChosenFile() {
    const KeyboardConnection& c = sync_->Connection();
    if (!services_.chooseConfigurationFile || !c.Complete() || apply_->Busy()) return;
    const std::string path = services_.chooseConfigurationFile(false);
    if (path.empty()) return;
    auto result = std::make_shared<RestoreResult>(RestoreResult::Refused);
    ApplyContext context{*c.sets,
                         *c.link,
                         *c.app,
                         *c.defaultMatrix,
                         apply_->WorkPrompt(),
                         *c.texts,
                         GetProfileCachePath(c.userFiles.folder, 0)};
    afterApply_ = [this, result](bool) {
        if (*result == RestoreResult::Refused) return;
        ProfileSwitchContext shown = SwitchContext();
        ShowProfile(shown);
        // Loaded but not sent: Apply stays enabled so that the user can send it again.
        SetChangesPending(*result == RestoreResult::NotSent);
    };
    sync_->SetBusy(true);
    apply_->Start([context, path, result]() mutable {
        *result = RestoreFromFile(context, path);
        return *result == RestoreResult::Restored;
    });
}

}  // namespace tessel
