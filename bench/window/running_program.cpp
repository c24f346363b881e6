#include "bench/window/running_program.h"

#include "abi/keyboard_identity.h"
#include "bench/window/window_loop.h"
#include "config/image_file.h"
#include "device/device_constants.h"
#include "profiles/profile_cache.h"
#include "service/keyboard_bus.h"
#include "tests/support/private_bus.h"
#include "ui/framework/private_messages.h"
#include "ui/main/lighting_controls.h"

namespace tessel::bench {

namespace {

// The name the program's lock file records for it.
constexpr const char* kProgramLockName = "tessel";
// How long the keyboard's first read may take before the program counts as not started.
constexpr std::chrono::seconds kArrivalLimit{20};
// What the window does just after it is shown (its first paint, the panel's pictures) is left to settle.
constexpr std::chrono::milliseconds kSettle{300};

}  // namespace

RunningProgram::RunningProgram()
    : sim_(test::MakeSimLink(TransportTimings{})),
      lockFile_(KeyboardLockPath(folder_.Path(), kVendorId, kProductId)),
      lock_(lockFile_, kProgramLockName),
      texts_(test::ConfigTexts()),
      files_{folder_.Path() / "Morvane", folder_.Path() / "Morvane" / "wskb.ini",
             folder_.Path() / "Morvane" / "UserDengColor_", folder_.Path() / "none.userd"} {}

RunningProgram::~RunningProgram() {
    server_.reset();
    view_.reset();
    if (busProblem_.empty() && !busConnection_.isEmpty()) {
        KeyboardBus::Withdraw(test::ConnectPrivateBus(busConnection_));
        QDBusConnection::disconnectFromBus(busConnection_);
    }
    model_.reset();
    window_.reset();
    sim_.link->Turn().SetKeyboardLock(nullptr);
}

std::string RunningProgram::Start() {
    EnsureUserDataFolder(files_);
    // The profile cache exists once the keyboard has been read; Apply saves into it.
    CreateImageFile(GetProfileCachePath(files_.folder, 0));
    sim_.link->Turn().SetKeyboardLock(&lock_);
    MakeWindow();
    if (std::string failure = window_->ApplySkin(); !failure.empty()) return "the skin does not load: " + failure;
    window_->LoadStateImages();
    window_->PlaceShellControls();
    NoteArrival();
    MakeModel();
    ConnectWindow();
    if (!ServeWindowUntil([this] { return model_->State().activeProfile == 0 && model_->RequestsWaiting() == 0; },
                          kArrivalLimit))
        return "the model did not read the keyboard";
    busProblem_ = OfferOnBus();  // the program runs on without a bus, as it does without a session bus
    server_ = std::make_unique<OpenRgbServer>(*model_, nullptr, WindowServices().paths.mainSkinFile);
    std::string error;
    if (!server_->Listen(0, &error)) return "the OpenRGB server does not listen: " + error;
    ShowWithLightingPanel();
    ServeWindowFor(kSettle);
    return {};
}

void RunningProgram::SetReplyLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(sim_.keyboard.Lock());
    sim_.keyboard.Faults().latency = latency;
}

int RunningProgram::KeyboardProfile() {
    std::lock_guard lock(sim_.keyboard.Lock());
    return sim_.keyboard.Memory().settings[kSettingsActiveProfile];
}

MainWindowServices RunningProgram::WindowServices() {
    MainWindowServices services;
    services.context = &app_;
    services.paths = BuildFixedPaths(TESSEL_OUTPUT_DIR, "tessel");
    services.lookup = [](TextSection, std::string_view key, int) { return std::string(key); };
    services.prompt = &prompt_;
    services.settings = &settings_;
    services.keyEditorOpen = [] { return false; };
    return services;
}

KeyboardConnection RunningProgram::Connection() {
    KeyboardConnection connection;
    connection.model = model_.get();
    connection.sets = &sets_;
    connection.app = &app_;
    connection.texts = &texts_;
    connection.prompt = &prompt_;
    connection.userFiles = files_;
    connection.gKeyBankIsB = [] { return false; };
    return connection;
}

void RunningProgram::MakeWindow() { window_ = std::make_unique<CTesselDlg>(WindowServices()); }

// What the presence logic holds once the keyboard has arrived: the configuration (the default one standing for
// the keyboard's), its default matrix and macro capacity, its active profile.
void RunningProgram::NoteArrival() {
    CreateDefaultImage(sets_);
    sets_.WorkingSource = ConfigurationSource::Keyboard;
    RefreshDefaultMatrix(*sim_.link, matrix_);
    app_.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;
    app_.activeProfile = 0;
    app_.lastDeviceCount = 1;
}

void RunningProgram::MakeModel() {
    KeyboardModelServices services;
    services.link = sim_.link.get();
    services.app = &app_;
    services.sets = &sets_;
    services.defaultMatrix = &matrix_;
    services.texts = &texts_;
    services.userFiles = files_;
    services.stateFolder = folder_.Path() / "state";
    services.gKeyBankIsB = [] { return false; };
    services.effectName = [](int effect) { return std::to_string(effect); };
    services.keyboardLock = &lock_;
    model_ = std::make_unique<KeyboardModel>(std::move(services));
}

// The window connected to the model and made one of its views, then told of the arrival; the model reads the
// keyboard.
void RunningProgram::ConnectWindow() {
    window_->ConnectKeyboard(Connection());
    view_ = std::make_unique<KeyboardModelView>(*window_, *model_, [] { return false; });
    window_->OnPrivateMessage(static_cast<uint32_t>(PrivateMessage::Prof), kTagProf, 0);
    model_->Refresh();
}

std::string RunningProgram::OfferOnBus() {
    QString why;
    busAddress_ = test::PrivateBusAddress(&why);
    if (busAddress_.isEmpty()) return "no private session bus: " + why.toStdString();
    busConnection_ = test::FreshConnectionName(QStringLiteral("stall-program"));
    std::string error;
    if (!KeyboardBus::Offer(*model_, test::ConnectPrivateBus(busConnection_), &error))
        return "the model is not offered on the bus: " + error;
    return {};
}

void RunningProgram::ShowWithLightingPanel() {
    window_->OpenWindow();
    LightingControls& controls = window_->Lighting().Controls();
    if (!window_->Lighting().IsOpen()) emit controls.panelPicture->Clicked(lighting_id::kPanelPicture);
}

}  // namespace tessel::bench
