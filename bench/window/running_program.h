// The running program in the benchmark's process, put together as the program puts itself together: the main
// window with the build's skin, shown with its lighting panel open; the keyboard model below it with its other
// views, the session-bus interface (on a private bus) and the OpenRGB SDK server (on a free port of the
// loopback); the simulated keyboard behind the program's own transport timings; and the lock other programs
// honour, taken by the link for each of its turns as the program takes it.
#pragma once

#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "base/app_context.h"
#include "base/memory_settings_store.h"
#include "config/config_locks.h"
#include "device/device_presence.h"
#include "device/keyboard_lock.h"
#include "profiles/user_colour_files.h"
#include "service/keyboard_model.h"
#include "service/openrgb_server.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"
#include "ui/main/keyboard_model_view.h"
#include "ui/main/tessel_dlg.h"

namespace tessel::bench {

class RunningProgram {
public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Window thread: makes, connects and shows everything, the keyboard's arrival read. Empty when done, else why
    // not (no skin built, the keyboard not read).
    std::string Start();

    // How long the simulated keyboard takes to answer each report from now on.
    void SetReplyLatency(std::chrono::microseconds latency);

    CTesselDlg& Window() { return *window_; }
    KeyboardModel& Model() { return *model_; }
    OpenRgbServer& Server() { return *server_; }
    ConfigSets& Sets() { return sets_; }
    const AppContext& App() const { return app_; }
    // The file of the lock other programs honour.
    const std::filesystem::path& LockFile() const { return lockFile_; }
    // Where a bus client reaches the program, and why it cannot (no dbus-daemon): empty when it can.
    QString BusAddress() const { return busAddress_; }
    const std::string& BusProblem() const { return busProblem_; }
    // The keyboard's active profile, from its own memory.
    int KeyboardProfile();

private:
    MainWindowServices WindowServices();
    KeyboardConnection Connection();
    void MakeWindow();
    void NoteArrival();
    void MakeModel();
    void ConnectWindow();
    std::string OfferOnBus();
    void ShowWithLightingPanel();

    test::TempFolder folder_;
    test::SimLink sim_;
    std::filesystem::path lockFile_;
    KeyboardLock lock_;
    AppContext app_;
    ConfigSets sets_;
    DefaultMatrixStore matrix_;
    test::TableTexts texts_;
    test::RecordingPrompt prompt_;
    MemorySettingsStore settings_;
    UserColourFiles files_;
    std::unique_ptr<CTesselDlg> window_;
    std::unique_ptr<KeyboardModel> model_;
    std::unique_ptr<KeyboardModelView> view_;
    std::unique_ptr<OpenRgbServer> server_;
    QString busAddress_;
    QString busConnection_;
    std::string busProblem_;
};

}  // namespace tessel::bench
