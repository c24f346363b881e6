// The main window's commands above the keyboard picture: profiles and their menu, report rate, the flip view,
// and the button menu's backup and restore.
#include <QCursor>
#include <QMenu>

#include "base/settings_names.h"
#include "config/active_profile.h"
#include "config/text_format.h"
#include "profiles/backup_restore.h"
#include "profiles/profile_cache.h"
#include "profiles/profile_list.h"
#include "service/keyboard_model.h"
#include "ui/main/model_wait.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {

namespace {

// The window's side of a profile switch.
class SwitchingWindow : public ProfileSwitchWindow {
public:
    // The callback may be empty; an empty one counts as a closed key editor.
    SwitchingWindow(CTesselDlg& window, std::function<bool()> keyEditorOpen)
        : window_(window), keyEditorOpen_(std::move(keyEditorOpen)) {}
    bool KeyEditorOpen() const override { return keyEditorOpen_ && keyEditorOpen_(); }
    bool ChangesPending() const override {
        // Edits can wait in two places: the main window itself and the profile manager, which is
        // null until it is first opened.
        const CTessel_DlgProfile* manager = window_.ProfileManager();
        return window_.ChangesPending() || (manager != nullptr && manager->ChangesPending());
    }
    void ApplyEditsFirst() override {
        window_.ApplyChanges();
        // ApplyChanges leaves the sending to the apply controller, so the wait keeps the switch
        // from going on while those edits are still under way.
        window_.Apply().WaitUntilIdle();
    }

private:
    CTesselDlg& window_;
    std::function<bool()> keyEditorOpen_;
};

}  // namespace

// Dereferences sets, app, prompt and texts, so a caller must know that they are present;
// SelectProfile checks Complete() first. The G-key bank is read at the moment of the call, which
// is why the context is built afresh for each use and not kept.
ProfileSwitchContext CTesselDlg::SwitchContext() {
    const KeyboardConnection& c = sync_->Connection();
    return {*c.sets,  *c.app, *c.prompt, *c.texts, GetProfileCachePath(c.userFiles.folder, 0), *keyboardMap_,
            sync_->GKeyBankIsB()};
}

void CTesselDlg::OnReportRate(int rate) {
    EnsureContents();
    const KeyboardConnection& c = sync_->Connection();
    profileBar_->MarkReportRate(rate);
    // Without a keyboard model the button is still marked, but no rate is handed on. The rate goes
    // to the profile the window shows, taken from UiProfile().
    if (c.model != nullptr) lighting_->SetReportRate(sync_->UiProfile(), rate);
}

void CTesselDlg::OnProfileButton(int profile) {
    EnsureContents();
    // Done ahead of the checks below, so the lighting view follows the button even when no
    // keyboard is complete, an Apply is running or the profile is already active.
    sync_->ShowProfileLighting(profile);
    if (lighting_->IsOpen()) lighting_->HideLightingPanel();
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || apply_->Busy()) return;
    if (c.app->activeProfile.load() == profile) return;
    // A result of 0 covers a refused, busy or failed switch alike.
    if (SelectProfile(profile) == 0) {
        // The buttons stay on the profile the keyboard holds (as they are while it cannot be told).
        profileBar_->MarkProfile(c.app->activeProfile.load());
        return;
    }
    profileBar_->MarkProfile(profile);
    switchMode_->TurnOff();
}

// Returns 0 when nothing was switched or shown, else the nonzero result of the step that did it.
// The context and the window object live on this stack frame, so the switch has to end before the
// method returns; WaitForModel sees to that for the keyboard's answer.
int CTesselDlg::SelectProfile(int index) {
    EnsureContents();
    // Waits before the checks, because the event loop runs during the wait and the keyboard may
    // have left by its end.
    WaitForArrivalRead();
    if (!sync_->Connection().Complete() || apply_->Busy()) return 0;
    ProfileSwitchContext context = SwitchContext();
    SwitchingWindow window(*this, services_.keyEditorOpen);
    // An index past the last profile falls back to the first: with kProfileCount profiles, index
    // kProfileCount becomes 0. Negative indexes pass through and are treated as the default item
    // below.
    if (index >= kProfileCount) index = 0;
    int switched = PrepareProfileSwitch(context, window) ? 1 : 0;
    // The default item (-1) names no profile: the keyboard is left as it is.
    if (switched != 0 && index >= 0) {
        KeyboardModel* model = sync_->Connection().model;
        // Turns the model's asynchronous answer into a plain bool: done is called from the
        // callback, and told is false when the command failed.
        const bool told = WaitForModel<bool>([model, index](auto done) {
            model->SwitchProfile(index, [done](const ServiceResult& result) { done(result.Ok()); });
        });
        if (told) sync_->SetUiProfile(index);
        // FinishProfileSwitch runs whether or not the keyboard took the command, and its result
        // replaces the earlier 1. A 0 from it therefore ends in the early return below, with
        // neither the manager nor the menu refreshed.
        switched = FinishProfileSwitch(context, told);
    } else if (switched != 0) {
        ShowProfile(context);
    }
    ShowConfigurationSource();  // edits thrown away without a cache file leave a fallback
    if (switched == 0) return 0;
    if (profileDlg_ != nullptr) profileDlg_->OnProfileSelected(index);
    RebuildProfileMenu();
    return switched;
}

// Row numbers fall into three ranges: negative is the default item, 0 to kOnBoardProfileCount - 1
// are the keyboard's own profiles, and higher ones are files. An on-board row goes through
// OnProfileButton so that the buttons and lighting follow as they do on a click.
void CTesselDlg::OnProfileMenuItem(int row) {
    if (row < 0) {
        SelectProfile(row);
    } else if (row < kOnBoardProfileCount) {
        OnProfileButton(row);
    } else {
        LoadStoredProfile(row);
    }
}

// A row past the on-board profiles names a configuration file the user keeps: choosing it loads that file, as
// a restore of it would, once the user has agreed to replace what the keyboard holds.
void CTesselDlg::LoadStoredProfile(int row) {
    EnsureContents();
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || apply_->Busy()) return;
    // Built with the same arguments as in RebuildProfileMenu, so a row number means the same entry
    // in both. The list is made again here and may have become shorter since the menu was filled,
    // hence the range check.
    const std::vector<std::filesystem::path> rows = ProfileRows(services_.settings, c.userFiles.folder);
    if (row >= static_cast<int>(rows.size())) return;
    // Refused as a profile switch is: the open editor writes into the configuration that would be replaced.
    if (services_.keyEditorOpen && services_.keyEditorOpen()) {
        services_.prompt->ShowMessage(Text("PROFILE_SEELCT_PROMPT2"));
        return;
    }
    // Refers into rows, which stays alive through the question below and the call that loads the
    // file.
    const std::filesystem::path& file = rows[static_cast<std::size_t>(row)];
    const std::string name =
        ProfileRowName(row, file, c.userFiles.folder, [this](std::string_view key) { return Text(key); });
    if (!services_.prompt->AskYesNo(FormatWithString(Text("PROFILE_LOAD_FILE_PROMPT"), name), false)) return;
    RestoreConfigurationFile(file.string());
}

void CTesselDlg::RebuildProfileMenu() {
    if (!contentsBuilt_) return;  // made with the contents
    const KeyboardConnection& c = sync_->Connection();
    // -1 stands for no known profile when no keyboard state is connected.
    const int active = c.app != nullptr ? c.app->activeProfile.load() : -1;
    QStringList names;
    const std::vector<std::filesystem::path> rows = ProfileRows(services_.settings, c.userFiles.folder);
    // The names keep the order of ProfileRows; OnProfileMenuItem and LoadStoredProfile rely on
    // that position to find the entry.
    for (std::size_t row = 0; row < rows.size(); ++row)
        names.append(QString::fromStdString(ProfileRowName(static_cast<int>(row), rows[row], c.userFiles.folder,
                                                           [this](std::string_view key) { return Text(key); })));
    profileBar_->RebuildProfileMenu(active, QString::fromStdString(Text("DEFAULT_PROFILE_NAME")), names,
                                    QString::fromStdString(Text("PROFILE_TIP")));
}

void CTesselDlg::ShowProfileMenu() {
    activateWindow();
    profileBar_->ProfileMenu().exec(QCursor::pos());
}

void CTesselDlg::ShowButtonMenu() {
    // The menu is built anew at each opening, so its enabled and checked states are those of that
    // moment. exec() blocks until it closes, after which the menu and its actions are destroyed.
    QMenu menu(this);
    menu.addAction(QString::fromStdString(Text("MENU_1")), this, [this] { OnCommand(command_id::kRestore); });
    menu.addAction(QString::fromStdString(Text("MENU_2")), this, [this] { OnCommand(command_id::kBackup); });
    menu.addSeparator();
    // The keyboard leaves normal operation during an update: not while an Apply is sending to it.
    QAction* update = menu.addAction(QString::fromStdString(Text("UPDATE_MENU")), this,
                                     [this] { OnCommand(command_id::kFirmwareUpdate); });
    // Set once while the menu is built; ShowFirmwareUpdate checks Busy() again when it is called.
    update->setEnabled(!apply_->Busy());
    if (rulesServices_.store != nullptr && rulesServices_.texts != nullptr) {
        menu.addAction(QString::fromStdString(Text("RULES_DLG_MENU")), this, [this] { ShowRulesDialog(); });
    }
    if (openRgbItem_.on && openRgbItem_.change) {
        menu.addSeparator();
        QAction* openRgb = menu.addAction(QString::fromStdString(Text("MENU_OPENRGB_SERVER")));
        openRgb->setCheckable(true);
        openRgb->setChecked(openRgbItem_.on());
        // The triggered signal comes from the user's choice and not from setChecked, so showing
        // the current state above does not call change. A nonempty text from change is the reason
        // for a refusal; the next menu takes its check mark from on() again.
        connect(openRgb, &QAction::triggered, this, [this](bool on) {
            const std::string refusal = openRgbItem_.change(on);
            if (!refusal.empty()) services_.prompt->ShowMessage(refusal);
        });
    }
    menu.exec(QCursor::pos());
}

// Without settings the view counts as not flipped.
int CTesselDlg::FlipValue() const {
    return services_.settings != nullptr && ReadProfileFlag(*services_.settings, names::kFlipValue) ? 1 : 0;
}

void CTesselDlg::ToggleFlipView() {
    EnsureContents();
    // A stored 0 gives 1, and the next call reads that 1 and gives 0 again.
    const int flipped = FlipValue() == 0 ? 1 : 0;
    if (services_.settings != nullptr) WriteProfileFlag(*services_.settings, names::kFlipValue, flipped);
    keyboardMap_->ApplyFlipView(flipped);
    repaintChains_->ShowFlipTips();
    // The flip buttons drawn again turn their arrows.
    for (int id : {KeyboardMap::kFlip1, KeyboardMap::kFlip2}) keyboardMap_->Button(id)->update();
}

// Needs the configuration sets but not a complete connection. A missing chooser, missing sets and
// a running Apply are all reported as Cancelled, for which neither BackupToChosenFile nor the
// update dialog shows a message.
BackupOutcome CTesselDlg::BackupWithOutcome() {
    const KeyboardConnection& c = sync_->Connection();
    if (!services_.chooseConfigurationFile || c.sets == nullptr || apply_->Busy()) return BackupOutcome::Cancelled;
    const std::string path = services_.chooseConfigurationFile(true);
    if (path.empty()) return BackupOutcome::Cancelled;
    return BackupConfiguration(*c.sets, path) == 1 ? BackupOutcome::Saved : BackupOutcome::Failed;
}

void CTesselDlg::BackupToChosenFile() {
    EnsureContents();
    // A failed save would otherwise go unnoticed: the user would rely on a backup that does not exist.
    if (BackupWithOutcome() == BackupOutcome::Failed) services_.prompt->ShowMessage(Text("MAIN_BACKUP_FAILED"));
}

void CTesselDlg::ShowProfileManager() {
    EnsureContents();
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || apply_->Busy()) return;
    // The manager is made on first use and kept, so its callbacks ask sync_ for the connection at
    // each call and do not hold on to the model of today.
    if (profileDlg_ == nullptr) {
        ProfileDialogServices manager;
        manager.paths = services_.paths;
        manager.userFolder = c.userFiles.folder;
        manager.settings = services_.settings;
        manager.prompt = services_.prompt;
        manager.text = [this](std::string_view key) { return Text(key); };
        // Copies the user file data into the callback, which outlives this method and its local
        // reference c.
        manager.ensureUserFolder = [files = c.userFiles] { EnsureUserDataFolder(files); };
        manager.activeProfile = [this] { return sync_->Connection().model->State().activeProfile; };
        manager.setActiveProfile = [this](int index) {
            KeyboardModel* model = sync_->Connection().model;
            WaitForModel<bool>([model, index](auto done) {
                model->SwitchProfile(index, [done](const ServiceResult& result) { done(result.Ok()); });
            });
        };
        // A false answer means that edits are still pending after the attempt to apply them.
        manager.settlePendingEdits = [this] { return SettlePendingEdits(); };
        manager.reloadProfile = [this] {
            // The manager's Apply goes on once the keyboard's configuration has been read again and shown.
            KeyboardModel* model = sync_->Connection().model;
            WaitForModel<bool>([model](auto done) { model->ReadKeyboardOnArrival([done] { done(true); }); });
            ShowConfigurationSource();
            RebuildProfileMenu();
            // Cleared last: what the window shows has just been read from the keyboard, so earlier
            // edits no longer wait for Apply.
            SetChangesPending(false);
        };
        manager.openHelp = [this] { OpenHelp(); };
        manager.reportSkinFailure = services_.reportSkinFailure;
        profileDlg_ = std::make_unique<CTessel_DlgProfile>(std::move(manager), this);
    }
    profileDlg_->Run();
}

void CTesselDlg::ShowFirmwareUpdate() {
    EnsureContents();
    // Boot mode would take the keyboard out of normal operation in the middle of a send.
    if (apply_->Busy()) return;
    UpdateDialogServices update;
    update.paths = services_.paths;
    // Without a model enterBootMode stays empty, and the dialog then answers Update with its
    // message that boot mode is not available.
    if (KeyboardModel* model = sync_->Connection().model) {
        update.enterBootMode = [model](std::function<void(bool)> entered) {
            model->EnterBootMode([entered](const ServiceResult& result) { entered(result.Ok()); });
        };
    }
    update.prompt = services_.prompt;
    update.text = [this](std::string_view key) { return Text(key); };
    update.backup = [this] { return BackupWithOutcome(); };
    update.reportSkinFailure = services_.reportSkinFailure;
    CTessel_DlgUpdate::ConfirmAndShow(this, std::move(update));
}

void CTesselDlg::ShowRulesDialog() {
    if (rulesServices_.store == nullptr || rulesServices_.texts == nullptr) return;
    if (rulesDlg_ == nullptr) {
        // The dialog's skin lies beside the window's own, and fails the way the other dialogs' skins do.
        RulesDialogServices services = rulesServices_;
        services.paths = services_.paths;
        services.reportSkinFailure = services_.reportSkinFailure;
        rulesDlg_ = std::make_unique<CRulesDlg>(std::move(services), this);
    }
    rulesDlg_->Open();
}

void CTesselDlg::RestoreFromChosenFile() {
    EnsureContents();
    const KeyboardConnection& c = sync_->Connection();
    if (!services_.chooseConfigurationFile || !c.Complete() || apply_->Busy()) return;
    // The checks come before the file dialog, so the user is not asked for a file that could not
    // be restored at that moment.
    const std::string path = services_.chooseConfigurationFile(false);
    if (path.empty()) return;
    RestoreConfigurationFile(path);
}

void CTesselDlg::RestoreConfigurationFile(const std::string& path) {
    EnsureContents();
    WaitForArrivalRead();
    const KeyboardConnection& c = sync_->Connection();
    if (c.model->ConfigurationBusy()) {
        services_.prompt->ShowMessage(Text("SERVICE_BUSY"));
        return;
    }
    // Shared between two callbacks that can run after this method has returned. It starts as
    // Refused, so a restore that never reports an outcome leaves the shown configuration alone.
    auto result = std::make_shared<RestoreResult>(RestoreResult::Refused);
    // Set before Start so that it is in place however soon the work ends.
    afterApply_ = [this, result](bool) {
        if (*result == RestoreResult::Refused) return;
        ProfileSwitchContext shown = SwitchContext();
        ShowProfile(shown);
        // Loaded but not sent: Apply stays enabled so that the user can send it again.
        SetChangesPending(*result == RestoreResult::NotSent);
    };
    sync_->SetBusy(true);
    apply_->Start([model = c.model, path, result](ApplyController::Finish finish) {
        model->RestoreFile(path, [result, finish](const KeyboardModel::WorkOutcome& outcome) {
            *result = outcome.succeeded ? RestoreResult::Restored
                                        : (outcome.loaded ? RestoreResult::NotSent : RestoreResult::Refused);
            finish(outcome.succeeded, outcome.messages);
        });
    });
}

}  // namespace tessel
