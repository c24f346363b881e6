// The fixture of the main-window tests on the in-process simulated keyboard: the window over an empty skin in a
// temporary folder, with a recording prompt and settings in memory, and its connection to the keyboard made the
// way the program makes it when the keyboard arrives. A test adds its own services and connection details
// before opening and connecting.
#pragma once

#include <QCoreApplication>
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
#include "service/keyboard_model.h"
#include "ui/main/keyboard_connection.h"
#include "ui/main/tessel_dlg.h"

namespace tessel::test {

class SimKeyboardWindowTest : public testing::Test {
protected:
    // The window goes before the fixture's members its services point at, the model after it.
    void TearDown() override {
        window_.reset();
        model_.reset();
    }

    // Every request the window asked of the keyboard model has been carried out and its outcome drawn.
    void Settle() {
        if (!model_) return;
        for (int round = 0; round < kSettleRounds; ++round) {
            model_->WaitUntilIdle();
            QCoreApplication::processEvents();  // the outcomes, queued to the window thread
            if (model_->RequestsWaiting() == 0) return;
        }
        ADD_FAILURE() << "the keyboard model did not settle";
    }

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
    UserColourFiles SimUserFiles() const {
        return {dir_.Path() / "Morvane", dir_.Path() / "Morvane" / "wskb.ini", dir_.Path() / "Morvane" / "UserDengColor_",
                dir_.Path() / "none"};
    }
    // The window's connection to the simulated keyboard through a keyboard model of its own, with the per-user
    // files below the folder and no template; the G-key bank reads as A.
    KeyboardConnection SimConnection() {
        model_ = std::make_unique<KeyboardModel>(KeyboardModelServices{
            sim_.link.get(), &app_, &sets_, &matrix_, &texts_, SimUserFiles(), dir_.Path() / "state",
            [] { return false; }, [](int) { return std::string(); }});
        KeyboardConnection connection;
        connection.model = model_.get();
        connection.sets = &sets_;
        connection.app = &app_;
        connection.texts = &texts_;
        connection.prompt = &prompt_;
        connection.userFiles = SimUserFiles();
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
    static constexpr int kSettleRounds = 100;  // requests whose outcomes ask for more, at most
    std::unique_ptr<KeyboardModel> model_;
    std::unique_ptr<CTesselDlg> window_;
};

}  // namespace tessel::test
