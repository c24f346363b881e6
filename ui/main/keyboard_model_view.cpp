#include "ui/main/keyboard_model_view.h"

#include "ui/main/tessel_dlg.h"

namespace tessel {

KeyboardModelView::KeyboardModelView(CTesselDlg& window, KeyboardModel& model, std::function<bool()> keyEditorOpen)
    : window_(window), model_(model), keyEditorOpen_(std::move(keyEditorOpen)) {
    connect(&model_, &KeyboardModel::ProfileSelected, this, &KeyboardModelView::OnProfileSelected);
    connect(&model_, &KeyboardModel::LightingChanged, this, &KeyboardModelView::OnLightingChanged);
    connect(&model_, &KeyboardModel::KeyColoursChanged, this, &KeyboardModelView::OnKeyColoursChanged);
    connect(&model_, &KeyboardModel::ConfigurationReplaced, this, &KeyboardModelView::OnConfigurationReplaced);
    // The window's parts are watched once they exist: a window that waits in the tray may not have made them.
    if (window_.ContentsBuilt()) {
        WatchWindowParts();
    } else {
        connect(&window_, &CTesselDlg::ContentsMade, this, &KeyboardModelView::WatchWindowParts,
                Qt::SingleShotConnection);
    }
    model_.SetRefusal([this] { return Refusal(); });
    window_.SetOpenRgbItem({[this] { return model_.State().openRgbServer; },
                            [this](bool on) {
                                const ServiceResult result = model_.SetOpenRgbServer(on);
                                return result.Ok() ? std::string() : result.message;
                            }});
}

KeyboardModelView::~KeyboardModelView() {
    model_.SetRefusal(nullptr);
    window_.SetOpenRgbItem({});
}

std::string KeyboardModelView::Refusal() const {
    if (keyEditorOpen_ && keyEditorOpen_()) return window_.Text("PROFILE_SEELCT_PROMPT2");
    const CTessel_DlgProfile* manager = window_.ProfileManager();
    if (window_.ChangesPending() || (manager != nullptr && manager->ChangesPending()))
        return window_.Text("SERVICE_EDITS_PENDING");
    return {};
}

void KeyboardModelView::OnProfileSelected(int profile) {
    // Nothing waits in the window (the model asked first): the profile's keys are shown as the keyboard holds
    // them, its button marked, and its lighting read into the panel.
    window_.Sync().ShowReadConfiguration();
    window_.Sync().ShowProfileLighting(profile);
    window_.RebuildProfileMenu();
}

void KeyboardModelView::OnLightingChanged(int profile) {
    if (profile == window_.Sync().UiProfile()) window_.Sync().OnLightingChanged();
}

void KeyboardModelView::OnKeyColoursChanged(int profile) {
    if (profile == window_.Sync().UiProfile()) window_.Lighting().ShowChangedKeyColours();
}

void KeyboardModelView::OnConfigurationReplaced() {
    window_.Sync().ShowReadConfiguration();
    window_.RebuildProfileMenu();
}

// What the window changes it asks of the model, which announces it; the window's own painting is told to it.
void KeyboardModelView::WatchWindowParts() {
    connect(&window_.Lighting(), &LightingPanel::KeyColoursPainted, &model_, &KeyboardModel::NoteKeyColoursPainted);
}

}  // namespace tessel
