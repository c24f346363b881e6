// The main window and where its configuration came from: a fallback (the keyboard's configuration could not be
// read) is shown as such and read again before anything edits or sends it; and edits waiting for Apply are
// settled before the profile manager reloads the configuration.
#include "ui/main/tessel_dlg.h"

#include <QEventLoop>

#include "service/keyboard_model.h"

namespace tessel {

void CTesselDlg::WaitForArrivalRead() {
    KeyboardModel* model = sync_->Connection().model;
    if (model == nullptr || !model->ArrivalReading()) return;
    // The window's event loop runs meanwhile; the keyboard leaving ends the wait too.
    QEventLoop loop;
    connect(model, &KeyboardModel::ConfigurationRead, &loop, &QEventLoop::quit);
    connect(model, &KeyboardModel::PropertiesChanged, &loop, [&loop, model] {
        if (!model->ArrivalReading()) loop.quit();
    });
    loop.exec();
}

bool CTesselDlg::EnsureConfigurationRead() {
    EnsureContents();
    WaitForArrivalRead();
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || c.sets->WorkingSource.load() != ConfigurationSource::Fallback) return true;
    if (apply_->Busy()) return false;  // its end reads the fallback again or shows it
    const bool read = sync_->ReadFallbackAgain();
    ShowConfigurationSource();
    if (!read) services_.prompt->ShowMessage(Text("MAIN_CONFIG_NOT_READ_PROMPT"));
    return read;
}

void CTesselDlg::ShowConfigurationSource() {
    const ConfigSets* sets = sync_->Connection().sets;
    notice_->Show(sets != nullptr ? sets->WorkingSource.load() : ConfigurationSource::Fallback);
}

// The same question as a profile switch asks: Yes applies the edits first, No lets the reload throw them away.
bool CTesselDlg::SettlePendingEdits() {
    if (!changesPending_) return true;
    if (!services_.prompt->AskYesNo(Text("PROFILE_SELECT_PROMPT"), false)) return true;
    ApplyChanges();
    apply_->WaitUntilIdle();
    return !changesPending_;
}

}  // namespace tessel
