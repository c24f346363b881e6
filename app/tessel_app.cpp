#include "app/tessel_app.h"
#include "base/program_folder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "abi/keyboard_identity.h"
#include "app/companion.h"
#include "app/fatal_error.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "base/file_settings_store.h"
#include "base/language_choice.h"
#include "base/language_table.h"
#include "base/language_text.h"
#include "base/language_text_source.h"
#include "base/settings_names.h"
#include "config/active_profile.h"
#include "config/image_file.h"
#include "profiles/restore_safety.h"
#include "profiles/user_colour_files.h"
#include "service/openrgb_server.h"
#include "service/keyboard_bus.h"
#include "service/keyboard_model.h"
#include "service/rules_bus.h"
#include "service/window_report_bus.h"
#include "watchers/watcher_note.h"
#include "service/keyboard_runtime.h"
#include "ui/editors/key_editor_host.h"
#include "ui/framework/gui_user_prompt.h"
#include "ui/framework/private_messages.h"
#include "ui/main/keyboard_model_view.h"
#include "ui/main/main_window_events.h"
#include "ui/main/profile_following.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {

namespace {

// The process-wide records that library and presence threads may still reach while the process ends: made once,
// never freed, and kept reachable from here.
AppContext& ProcessContext() {
    static AppContext* const context = new AppContext();
    return *context;
}

ConfigSets& ProcessConfigSets() {
    static ConfigSets* const sets = new ConfigSets();
    return *sets;
}

// What the language files give for a key they lack.
constexpr const char* kMissingLanguageText = "#Error";

// How long a second instance waits for the running one to take its request.
constexpr std::chrono::milliseconds kHandOverTimeout{10000};

}  // namespace

// The window's side of the device link, made with the window and kept, like the device side, to the end of the
// process: library and presence threads may still reach it.
struct DeviceRuntime {
    explicit DeviceRuntime(CTesselDlg& window) : windowEvents(window) {}
    MainWindowEvents windowEvents;
    KeyboardRuntime* keyboard = nullptr;
};

TesselApp::TesselApp(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)), context_(&ProcessContext()), configSets_(&ProcessConfigSets()) {}

TesselApp::~TesselApp() = default;

int TesselApp::Run() {
    // Profile values live under the registry key name "Tessel_Orvalen" (names::kProfileKey).
    BuildPaths();
    OpenSettings();

    // Presence flag, command line, single instance and companion program, before any window exists.
    context_->presence.store(false);
    commandLine_ = ParseCommandLine(arguments_);
    int exitCode = 0;
    if (!DecideInstance(&exitCode)) return exitCode;
    if (commandLine_.start) context_->presence.store(true);
    StartCompanionProgram();

    const std::string failure = InitialiseMainWindow();
    if (!failure.empty()) {
        ReleaseInstanceResources();
        return ReportStartupFailure(failure);
    }
    // A request to end from the session (logout, shutdown) leaves through the exit sequence too.
    signals_ = std::make_unique<TerminationSignals>();
    signals_->Install([this] { window_->ExitSequence(); });
    const int result = QApplication::exec();
    signals_.reset();
    if (device_ != nullptr) device_->windowEvents.Close();
    if (window_) window_->SetProfileFollowing(nullptr);
    following_.reset();
    modelView_.reset();
    // The model's worker may be reading the keyboard into the configuration: it ends before that is freed.
    if (device_ != nullptr) device_->keyboard->Stop();
    FreeConfiguration();
    window_.reset();
    return result;
}

void TesselApp::BuildPaths() { paths_ = BuildFixedPaths(ProgramDirectory(), ExecutableName()); }

void TesselApp::OpenSettings() {
    // The store's file is created with its first write; a store that cannot be written reads as defaults.
    settings_ = std::make_unique<FileSettingsStore>(DefaultSettingsFilePath());
    texts_ = std::make_unique<LanguageTextSource>(*settings_, paths_.programDir);
    prompt_ = std::make_unique<GuiUserPrompt>();
}

bool TesselApp::DecideInstance(int* exitCode) {
    std::string error;
    const std::string folder = PrivateRuntimeFolder(&error);
    if (folder.empty()) {
        *exitCode = ReportStartupFailure(error);
        return false;
    }
    instance_ = std::make_unique<SingleInstance>(folder);
    if (instance_->TryAcquire(&error)) {
        // First instance: "/Kill" finds nobody to end and is ignored.
        const bool listening = instance_->Listen(
            [this](InstanceRequest request) {
                if (!window_) return;
                // KILL runs the exit sequence before the sender is answered. OPEN is queued: its no-device
                // prompt waits for the user, and the sender must not wait with it.
                if (request == InstanceRequest::Kill) {
                    window_->SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::Kill), kTagKill, 0);
                } else {
                    window_->PostPrivateMessage(static_cast<uint32_t>(PrivateMessage::Open), kTagOpen, 0);
                }
            },
            &error);
        if (!listening) {
            *exitCode = ReportStartupFailure(error);
            return false;
        }
        return true;
    }
    if (!error.empty()) {
        *exitCode = ReportStartupFailure(error);
        return false;
    }
    const InstanceRequest request = commandLine_.kill ? InstanceRequest::Kill : InstanceRequest::Open;
    if (!instance_->HandOver(request, kHandOverTimeout, &error)) {
        *exitCode = ReportStartupFailure(error);
        return false;
    }
    *exitCode = 0;
    return false;
}

void TesselApp::StartCompanionProgram() { StartCompanion(paths_.companionProgram); }

std::string TesselApp::InitialiseMainWindow() {
    MainWindowServices services;
    services.context = context_;
    services.paths = paths_;
    services.lookup = [programDir = paths_.programDir](TextSection section, std::string_view key, int index) {
        return LoadLangSection(programDir, section, key, index);
    };
    services.languageIndex = [store = settings_.get()] { return GetLanguageIndex(*store); };
    services.prompt = prompt_.get();
    services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    services.releaseInstanceResources = [this] { ReleaseInstanceResources(); };
    services.openWithoutTray = !commandLine_.start;
    // Until it is first needed, the window is its tray icon only: a program that waits in the tray holds none of
    // its contents.
    services.buildContentsOnFirstNeed = true;
    services.settings = settings_.get();
    services.chooseConfigurationFile = [this](bool save) { return ChooseConfigurationFile(save); };
    services.reportSkinFailure = ReportFailureLine;
    services.storeLanguage = [store = settings_.get()](int index) {
        WriteRegistryNumber(*store, names::kLanguageIdValue, LanguageIdOfIndex(index));
    };
    // The key editor, made on the first key click; it reaches the keyboard and the window as they are then.
    auto keyEditor = std::make_shared<KeyEditorHost>([this] { return KeyEditorServices(); },
                                                     [this] { return static_cast<QWidget*>(window_.get()); });
    services.openKeyEditor = [this, keyEditor](int controlId, uint16_t record, bool macroOnly) {
        keyEditor->Open(controlId, record, macroOnly);
        // A profile switch that waited for the editor to close happens now.
        if (following_) following_->OnHoldMayHaveEnded();
    };
    services.keyEditorOpen = [keyEditor] { return keyEditor->IsOpen(); };
    keyEditorOpen_ = services.keyEditorOpen;
    services.closeKeyEditor = [keyEditor] {
        return keyEditor->Editor() == nullptr || keyEditor->Editor()->AskToClose();
    };
    services.relabelKeyEditor = [keyEditor](int languageIndex) {
        if (CTessel_DlgComposite* editor = keyEditor->Editor()) editor->OnLanguageMessage(kTagLang, languageIndex);
    };
    window_ = std::make_unique<CTesselDlg>(std::move(services));
    QObject::connect(
        window_.get(), &CTesselDlg::ExitFinished, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(window_.get(), &CTesselDlg::TrayReady, qApp, [this] { OnTrayReady(); });

    // The skinned base gives the window its background, shape and size.
    if (std::string failure = window_->ApplySkin(); !failure.empty()) return failure;
    window_->SetTrayReady(false);
    context_->activeProfile.store(-1);
    // Without a request library the program cannot reach any keyboard: start-up fails.
    if (std::string failure = BindDeviceLibrary(); !failure.empty()) return failure;
    RegisterDeviceReads();
    StartFirstPresenceThread();
    window_->SetChangesPending(false);
    window_->LoadStateImages();
    window_->PlaceShellControls();
    PreparePerUserFolder();
    CreateDefaultImage(*configSets_);
    MakeKeyboardModel();
    ConnectWindowToKeyboard();
    OfferKeyboardModel();
    StartProfileFollowing();
    window_->ApplyWindowStyle();
    // INIT is handled once the event loop runs: tray icon, then hidden.
    window_->PostPrivateMessage(static_cast<uint32_t>(PrivateMessage::Init), kTagInit, 0);
    // Every text in the current language.
    window_->SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::Lang), kTagLang,
                                ClampLanguageIndexForSend(GetLanguageIndex(*settings_)));
    return {};
}

CompositeEditorServices TesselApp::KeyEditorServices() {
    CompositeEditorServices services;
    services.paths = paths_;
    services.sets = configSets_;
    services.texts = texts_.get();
    services.prompt = prompt_.get();
    services.settings = settings_.get();
    services.keySink = &window_->Keys();
    services.activeProfile = [this] { return device_->keyboard->Model().State().activeProfile; };
    services.ensureConfigurationRead = [this] { return window_->EnsureConfigurationRead(); };
    services.gKeyBankIsB = [this] { return device_->keyboard->GKeyBankIsB(); };
    services.lookup = [programDir = paths_.programDir](std::string_view key, int index) {
        return LoadLangText(programDir, key, index);
    };
    services.keyButtonRect = [this](int controlId) { return ScreenRectOf(window_->Keys().Button(controlId)); };
    services.openHelp = [this] { window_->OpenHelp(); };
    services.reportSkinFailure = ReportFailureLine;
    return services;
}

std::string TesselApp::BindDeviceLibrary() {
    auto* runtime = new DeviceRuntime(*window_);
    std::string error;
    runtime->keyboard = KeyboardRuntime::Start(commandLine_.simulate, ProgramDirectory(), *context_,
                                               runtime->windowEvents, *prompt_, *texts_, &error);
    if (runtime->keyboard == nullptr) {
        delete runtime;
        return error;
    }
    device_ = runtime;
    return {};
}

void TesselApp::RegisterDeviceReads() { device_->keyboard->RegisterReads(); }

void TesselApp::StartFirstPresenceThread() { device_->keyboard->StartFirstPresenceCheck(); }

// A missing per-user folder is created and seeded with the light-mode files from the template; a folder that
// exists is left as it is. The program runs on without it (the lighting then keeps no per-user state).
void TesselApp::PreparePerUserFolder() {
    userPaths_ = BuildPerUserPaths(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    colourFiles_ = UserColourFilesOf(userPaths_, paths_);
    EnsureUserDataFolder(colourFiles_);
}

// The desktop's file dialog for configuration files, starting in the per-user folder.
std::string TesselApp::ChooseConfigurationFile(bool save) {
    const QString filter = QStringLiteral("(*.fwc) (*.fwc);;(*.*) (*)");
    const QString folder = QString::fromStdString(userPaths_.folder.string());
    QFileDialog dialog(window_.get(), QString(), folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fwc"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

void TesselApp::ConnectWindowToKeyboard() {
    KeyboardConnection connection;
    connection.model = &device_->keyboard->Model();
    connection.sets = configSets_;
    connection.app = context_;
    connection.texts = texts_.get();
    connection.prompt = prompt_.get();
    connection.userFiles = colourFiles_;
    connection.gKeyBankIsB = [keyboard = device_->keyboard] { return keyboard->GKeyBankIsB(); };
    window_->ConnectKeyboard(std::move(connection));
}

// The keyboard model below the window, the one owner of the keyboard: the window, the session bus, the OpenRGB
// server and the profile following are its views. Only the instance that holds the instance lock gets here.
void TesselApp::MakeKeyboardModel() {
    KeyboardModelServices services;
    services.app = context_;
    services.sets = configSets_;
    services.texts = texts_.get();
    services.userFiles = colourFiles_;
    services.stateFolder = StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    services.effectName = [programDir = paths_.programDir](int effect) {
        const std::string name = LoadLangSection(programDir, TextSection::Mode, std::to_string(effect),
                                                 LanguageIndexOfId(kEnglishLanguageId));
        return name == kMissingLanguageText ? std::string() : name;
    };
    device_->keyboard->MakeModel(std::move(services));
}

// The window becomes one view of the model, and the session bus another. Without a session bus the program runs
// on, unseen there.
void TesselApp::OfferKeyboardModel() {
    modelView_ = std::make_unique<KeyboardModelView>(*window_, device_->keyboard->Model(), keyEditorOpen_);
    std::string error;
    serviceOffered_ = KeyboardBus::Offer(device_->keyboard->Model(), QDBusConnection::sessionBus(), &error);
    if (!serviceOffered_) std::cerr << "tessel: the keyboard is not offered on the session bus: " << error << '\n';
    if (serviceOffered_)
        rulesBus_ = new RulesBus(device_->keyboard->Model(), *settings_, *texts_, QDBusConnection::sessionBus());
    // Where the KWin script and the GNOME Shell extension report the focused window.
    if (serviceOffered_) windowReports_ = new WindowReportBus(device_->keyboard->Model(), QDBusConnection::sessionBus());
}

void TesselApp::StartProfileFollowing() {
    following_ = std::make_unique<ProfileFollowing>(device_->keyboard->Model(), *settings_,
                                                    [this] { return !modelView_->Refusal().empty(); });
    following_->SetRefusalReporter([this](int profile) { ReportRefusedSwitch(profile); });
    watcher_ = StartFocusWatcher(paths_.programDir.string());
    if (windowReports_ != nullptr && watcher_.reported != nullptr) {
        windowReports_->Accept(watcher_.Status().name,
                               [reported = watcher_.reported](const WindowIdentity& window) { reported->Report(window); });
    }
    following_->Watch(watcher_.watcher.get());
    window_->SetProfileFollowing(following_.get());
    QObject::connect(window_.get(), &CTesselDlg::ChangesPendingChanged, following_.get(), [this](bool pending) {
        if (!pending) following_->OnHoldMayHaveEnded();
    });
    RulesDialogServices rulesDialog;
    rulesDialog.store = settings_.get();
    rulesDialog.texts = texts_.get();
    rulesDialog.watcherStatus = [this] { return watcher_.Status(); };
    rulesDialog.openWindows = [this] {
        return watcher_.watcher ? watcher_.watcher->OpenWindows() : std::vector<WindowIdentity>{};
    };
    rulesDialog.rulesChanged = [this] {
        if (following_) following_->ReloadRules();
    };
    window_->SetRulesDialog(std::move(rulesDialog));
    if (rulesBus_ != nullptr) {
        // An open rules dialog shows what the bus changed, and the watcher's new status.
        rulesBus_->SetRulesChanged([this] {
            following_->ReloadRules();
            if (window_ && window_->RulesDialog() != nullptr) window_->RulesDialog()->Reload();
        });
        const auto announce = [this] {
            const WatcherStatus status = watcher_.Status();
            rulesBus_->SetActiveWatcher(status.Working() ? status.name : std::string(), WatcherNote(status, *texts_));
            if (window_ && window_->RulesDialog() != nullptr) window_->RulesDialog()->Reload();
        };
        announce();
        // A Wayland desktop's watcher may start working later (the GNOME extension enabled, Hyprland back).
        if (watcher_.watcher) watcher_.watcher->SetStatusListener(announce);
    }
}

void TesselApp::ReportRefusedSwitch(int profile) {
    // Profiles are 1..3 wherever a user reads them.
    const QString text = QString::fromStdString(texts_->Text("RULES_SWITCH_REFUSED"))
                             .replace(QStringLiteral("%d"), QString::number(profile + 1));
    window_->TrayIcon().ShowNotice(QString::fromStdString(texts_->Text("KEYBOARD_TRAY_DESC")), text);
}

// The configuration is released under both locks, in their order; the sets themselves stay for threads that
// may still reach them.
void TesselApp::FreeConfiguration() {
    BothConfigLocks locks(*configSets_);
    for (ConfigurationSet* set : {&configSets_->WorkingConfig, &configSets_->AppliedConfig}) {
        FreeKeyPaths(*set);
        FreeMacros(*set);
        FreeImage(*set);
    }
}

// What the tray icon does not need is done once the program is ready there: the companion program's named events
// (208 semaphores, a few milliseconds; the companion is started before the window in any case, so it never
// found them at its own start) and the OpenRGB SDK server, a view of the keyboard model that listens only when
// the user switched it on.
void TesselApp::OnTrayReady() {
    SignalReadyToWatcher();
    // Not once the exit sequence has released what the instance holds: nothing would remove or close them.
    if (device_->windowEvents.Closing()) return;
    namedEvents_.Create();
    openRgb_ = new OpenRgbServer(device_->keyboard->Model(), settings_.get(), paths_.mainSkinFile, &device_->keyboard->Model());
    openRgb_->StartFromSettings();
}

// A watcher (benchmark, test) that passes a pipe in TESSEL_READY_FD learns that the program is ready in the
// tray: one byte is written and the descriptor closed.
void TesselApp::SignalReadyToWatcher() {
    const char* fdText = std::getenv("TESSEL_READY_FD");
    if (fdText == nullptr || *fdText == '\0') return;
    char* end = nullptr;
    const long fd = std::strtol(fdText, &end, 10);
    if (*end != '\0' || fd < 3 || fd > 1024) return;
    const char ready = 'R';
    if (write(static_cast<int>(fd), &ready, 1) < 0) { /* the watcher has gone; nothing to do */
    }
    close(static_cast<int>(fd));
    unsetenv("TESSEL_READY_FD");
}

void TesselApp::ReleaseInstanceResources() {
    if (device_ != nullptr) device_->windowEvents.Close();
    // The bus name goes with the instance lock: a program that starts now may take both.
    if (serviceOffered_) KeyboardBus::Withdraw(QDBusConnection::sessionBus());
    serviceOffered_ = false;
    if (openRgb_ != nullptr) openRgb_->Close();
    if (instance_) instance_->Close();
    namedEvents_.Close();
}

}  // namespace tessel
