// The main window as one view of the keyboard model, beside the session-bus interface: what other views change
// through the model (a profile switch, a lighting change, a restore) shows in the window at once. What the window
// does it asks of the model itself. The model asks the window whether it allows a change of profile or
// configuration.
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
    // The lighting panel's painting, once the window has made it.
    void WatchWindowParts();

    CTesselDlg& window_;
    KeyboardModel& model_;
    std::function<bool()> keyEditorOpen_;
};

}  // namespace tessel
