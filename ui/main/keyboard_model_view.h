// The main window as one view of the keyboard model, beside the session-bus interface: what changes through the
// model (a profile switch, a lighting change, a restore) shows in the window at once, and what the window does
// (Apply, its profile and report-rate buttons, the lighting panel) goes to the model, which announces it. The
// model asks the window whether it allows a change of profile or configuration.
#pragma once

#include <QObject>
#include <functional>

#include "service/keyboard_model.h"

namespace tessel {

class CTesselDlg;

class KeyboardModelView : public QObject {
    Q_OBJECT
public:
    // keyEditorOpen: whether the key editor is open (a change of profile or configuration is refused then).
    KeyboardModelView(CTesselDlg& window, KeyboardModel& model, std::function<bool()> keyEditorOpen);
    ~KeyboardModelView() override;

    // Why the window refuses a change of the keyboard's profile or configuration now, in the user's language;
    // empty when it allows it.
    std::string Refusal() const;

private:
    void OnProfileSelected(int profile);
    void OnLightingChanged(int profile);
    void OnKeyColoursChanged(int profile);
    void OnConfigurationReplaced();
    // A restore through the model holds the configuration and the link: keyboard events wait in the window, as
    // during its own Apply, until it has finished.
    void OnPropertiesChanged(const QStringList& names);
    // The window changed the keyboard: the model reads it again once the window's handler has finished.
    void QueueRefresh();
    // Apply's start and end, the profile bar and menu and the lighting controls, once the window has made them.
    void WatchWindowParts();
    void WatchLightingControls();

    CTesselDlg& window_;
    KeyboardModel& model_;
    std::function<bool()> keyEditorOpen_;
    bool refreshQueued_ = false;
    bool modelWorkHolds_ = false;
};

}  // namespace tessel
