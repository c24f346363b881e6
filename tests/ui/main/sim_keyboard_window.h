// The fixture of the main-window tests on the in-process simulated keyboard: the window over an empty skin in a
// temporary folder, with a recording prompt and settings in memory, and its connection to the keyboard made the
// way the program makes it when the keyboard arrives. A test adds its own services and connection details
// before opening and connecting.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/app_context.h"
#include "base/app_paths.h"
#include "base/memory_settings_store.h"
#include "config/config_locks.h"
#include "config/image_file.h"
#include "device/device_constants.h"
#include "device/device_presence.h"
#include "portmux/sim/sim_keyboard.h"
#include "tests/support/fakes.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"
#include "ui/main/keyboard_connection.h"
#include "ui/main/tessel_dlg.h"

namespace tessel::test {

class SimKeyboardWindowTest : public testing::Test {
protected:
    // The window goes before the fixture's members its services point at.
    void TearDown() override { window_.reset(); }

    // The services every window of these tests has, over an empty skin; texts read as their keys.
    MainWindowServices WindowServices() {
        dir_.Write("Skins/Main.ini", "");
        MainWindowServices services;
        services.context = &app_;
        services.paths = BuildFixedPaths(dir_.Path(), "tessel");
        services.lookup = [](TextSection, std::string_view key, int) { return std::string(key); };
        services.prompt = &prompt_;
        services.settings = &settings_;
        services.keyEditorOpen = [this] { return editorOpen_; };
        return services;
    }
    // Makes the window, and what the program holds once the keyboard has been read on arrival: the default
    // configuration, the keyboard's default matrix and its macro capacity.
    void OpenWindow(MainWindowServices services) {
        window_ = std::make_unique<CTesselDlg>(std::move(services));
        window_->PlaceShellControls();
        CreateDefaultImage(sets_);
        ASSERT_TRUE(RefreshDefaultMatrix(*sim_.link, matrix_));
        app_.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;
    }
    // The window's connection to the simulated keyboard, with the per-user files below the folder and no
    // template; the G-key bank reads as A.
    KeyboardConnection SimConnection() {
        KeyboardConnection connection;
        connection.sets = &sets_;
        connection.link = sim_.link.get();
        connection.app = &app_;
        connection.defaultMatrix = &matrix_;
        connection.texts = &texts_;
        connection.prompt = &prompt_;
        connection.userFiles = {dir_.Path() / "Morvane", dir_.Path() / "Morvane" / "wskb.ini",
                                dir_.Path() / "Morvane" / "UserDengColor_", dir_.Path() / "none"};
        connection.gKeyBankIsB = [] { return false; };
        return connection;
    }

    SimLink sim_ = MakeSimLink();
    TempFolder dir_;
    AppContext app_;
    ConfigSets sets_;
    DefaultMatrixStore matrix_;
    TableTexts texts_ = ConfigTexts();
    RecordingPrompt prompt_;
    MemorySettingsStore settings_;
    bool editorOpen_ = false;
    std::unique_ptr<CTesselDlg> window_;
};

}  // namespace tessel::test
