// The application: start-up in its fixed order, the single-instance decision, the event loop and the end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/focus_watching.h"
#include "app/named_events.h"
#include "base/app_context.h"
#include "base/app_paths.h"
#include "config/config_locks.h"
#include "profiles/user_colour_files.h"

namespace tessel {

class OpenRgbServer;

class CTesselDlg;
class FileSettingsStore;
class KeyboardModelView;
class GuiUserPrompt;
class LanguageTextSource;
class ProfileFollowing;
class RulesBus;
class WindowReportBus;
class SingleInstance;
class TerminationSignals;
struct CompositeEditorServices;
struct DeviceRuntime;

class TesselApp {
public:
    // arguments: the command line after the program name.
    explicit TesselApp(std::vector<std::string> arguments);
    ~TesselApp();

    // Runs the program; returns the process exit code.
    int Run();

private:
    // Start-up, in order. Steps that can fail return an empty text or one line naming what failed.
    void BuildPaths();
    void OpenSettings();
    // Single-instance decision: returns false when this process is to end now (exit code in exitCode).
    bool DecideInstance(int* exitCode);
    void StartCompanionProgram();
    std::string InitialiseMainWindow();
    std::string BindDeviceLibrary();
    void RegisterDeviceReads();
    void StartFirstPresenceThread();
    void PreparePerUserFolder();
    void MakeKeyboardModel();
    void ConnectWindowToKeyboard();
    void OfferKeyboardModel();
    // The keyboard's profile follows the focused window: the watcher, the rules and the tray menu's pause.
    void StartProfileFollowing();
    void ReportRefusedSwitch(int profile);
    std::string ChooseConfigurationFile(bool save);
    // What the key editor reaches the configuration, the keyboard and the main window through.
    CompositeEditorServices KeyEditorServices();
    void FreeConfiguration();
    // Ready in the tray: the watcher is told, then what the tray icon did not need is made.
    void OnTrayReady();
    void SignalReadyToWatcher();
    // Exit sequence: the single-instance guard and the named events.
    void ReleaseInstanceResources();

    std::vector<std::string> arguments_;
    CommandLine commandLine_;
    AppContext* context_;  // process-wide; also reached by threads that outlive the window
    FixedPaths paths_;
    PerUserPaths userPaths_;
    // The working and applied configuration with their locks, from start-up to the end of the process (device
    // threads may still hold them while the window closes).
    ConfigSets* configSets_;
    UserColourFiles colourFiles_;
    std::unique_ptr<FileSettingsStore> settings_;
    std::unique_ptr<LanguageTextSource> texts_;
    std::unique_ptr<GuiUserPrompt> prompt_;
    std::unique_ptr<SingleInstance> instance_;
    NamedEvents namedEvents_;
    std::unique_ptr<CTesselDlg> window_;
    std::unique_ptr<TerminationSignals> signals_;
    std::unique_ptr<KeyboardModelView> modelView_;
    StartedWatcher watcher_;
    std::unique_ptr<ProfileFollowing> following_;
    RulesBus* rulesBus_ = nullptr;  // a child of the keyboard model while the program is on the session bus
    WindowReportBus* windowReports_ = nullptr;  // likewise
    OpenRgbServer* openRgb_ = nullptr;          // a child of the keyboard model
    std::function<bool()> keyEditorOpen_;
    bool serviceOffered_ = false;
    DeviceRuntime* device_ = nullptr;  // kept to the end of the process: library threads may still call in
};

}  // namespace tessel
