// The watcher for KDE Plasma 5 and 6: loads the program's KWin script through KWin's scripting interface on the
// session bus (org.kde.KWin /Scripting: loadScript, then run) and unloads it when the watcher ends. The script
// reports each activated window to the program's bus interface, which hands it to Report.
#pragma once

#include <QDBusConnection>
#include <string>

#include "watchers/reported_window_watcher.h"

namespace tessel {

class KWinScriptWatcher : public ReportedWindowWatcher {
    Q_OBJECT
public:
    // The name the script is loaded under; a script of that name left by an earlier run is unloaded first.
    static constexpr const char* kPluginName = "tessel-focus";

    // Loads and runs the script at scriptPath in the KWin on bus.
    KWinScriptWatcher(QDBusConnection bus, std::string scriptPath, std::string ownAppId);
    // Unloads the script.
    ~KWinScriptWatcher() override;

    WatcherStatus Status() const override;

private:
    bool Load();
    bool Run(int id);
    void Unload();

    QDBusConnection bus_;
    std::string scriptPath_;
    bool loaded_ = false;
};

}  // namespace tessel
