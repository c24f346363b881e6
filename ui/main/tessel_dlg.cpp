#include "ui/main/tessel_dlg.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <future>
#include <vector>

#include "config/key_button_map.h"
#include "config/key_tooltips.h"
#include "service/keyboard_model.h"
#include "ui/framework/about_dlg.h"
#include "ui/framework/private_messages.h"
#include "ui/framework/program_icons.h"
#include "ui/framework/skin_placement.h"
#include "ui/framework/web_links.h"
#include "ui/main/profile_following.h"

namespace tessel {

namespace {

constexpr const char* kStateImageFiles[11] = {
    "Skins/main_normal.jpg", "Skins/main_over.jpg",   "Skins/main_down.jpg",   "Skins/main_disable.jpg",
    "Skins/main_normal.jpg", "Skins/main_over.jpg",   "Skins/main_down.jpg",   "Skins/main_disable.jpg",
    "Skins/Arrow.jpg",       "Skins/main_color0.jpg", "Skins/main_color1.jpg",
};

constexpr int kApplyButton = 1006;
// G9's control id: the key editor opened for it, or from the macro button, offers macros only.
constexpr int kMacroOnlyKey = 1143;
// The profile menu's commands run from 9000 to this.
constexpr int kLastProfileMenuCommand = 9200;

// Text of the shell's text buttons, as 0x00BBGGRR: white, orange hover, amber pressed, grey disabled,
// blue checked.
constexpr ColourRef kTextNormal = 0xFFFFFF;
constexpr ColourRef kTextHover = 0x0082FF;
constexpr ColourRef kTextPressed = 0x049BFF;
constexpr ColourRef kTextDisabled = 0x7F7F7F;
constexpr ColourRef kTextChecked = 0xFF6400;
constexpr int kTextFontSize = 10;
constexpr const char* kTextFont = "Arial Unicode MS";

// The commands that reach none of the window's contents: the tray's own items, the About box, help, the links
// and the way out. Every other command makes the contents first.
bool CommandNeedsContents(int command) {
    switch (command) {
        case command_id::kTrayOpen:
        case command_id::kTrayPauseSwitching:
        case command_id::kTrayAbout:
        case command_id::kVersion:
        case command_id::kAboutSystemMenu:
        case command_id::kClose:
        case command_id::kTrayExit:
        case command_id::kMenuExit:
        case command_id::kHelp:
        case command_id::kMinimize:
        case command_id::kWebLink:
        case command_id::kMakerSite:
        case command_id::kSocial1:
        case command_id::kSocial2: return false;
        default: return true;
    }
}

}  // namespace

CTesselDlg::CTesselDlg(MainWindowServices services, QWidget* parent)
    : CBaseDialog(parent, services.paths.mainSkinFile.string(), services.paths.skinDir.string()),
      services_(std::move(services)) {
    setWindowIcon(ProgramIcon(kIconNoKeyboard));
    lightingRereadTimer_.setSingleShot(true);
    lightingRereadTimer_.setInterval(0);
    connect(&lightingRereadTimer_, &QTimer::timeout, this, [this] { Sync().OnLightingChanged(); });

    trayIcon_.SetMenuItems({{command_id::kTrayOpen, QStringLiteral("打开(&O)")},
                            {command_id::kTrayAbout, QStringLiteral("关于(&A)")},
                            {command_id::kTrayPauseSwitching, QString(), true},
                            {command_id::kTrayExit, QStringLiteral("退出(&x)")}});
    trayIcon_.SetSingleClickCommand(command_id::kDynamicMenu);
    trayIcon_.SetCommandHandler([this](int command) { OnCommand(command); });
    trayIcon_.SetMenuCallback([this](CTrayIcon& icon) {
        icon.SetMenuItemText(command_id::kTrayOpen, QString::fromStdString(Text("MENU_11")));
        icon.SetMenuItemText(command_id::kTrayAbout, QString::fromStdString(Text("MENU_22")));
        icon.SetMenuItemText(command_id::kTrayExit, QString::fromStdString(Text("MENU_33")));
        icon.SetMenuItemText(command_id::kTrayPauseSwitching, QString::fromStdString(Text("MENU_PAUSE_SWITCHING")));
        icon.SetMenuItemChecked(command_id::kTrayPauseSwitching, following_ != nullptr && following_->Paused());
    });
    if (!services_.buildContentsOnFirstNeed) BuildContents();
}

CTesselDlg::~CTesselDlg() = default;

void CTesselDlg::EnsureContents() {
    if (contentsBuilt_) return;
    BuildContents();
    // What was asked for while the contents did not exist, in the order start-up asks for it.
    if (placementAsked_) PlaceShellControls();
    if (pendingConnection_) {
        KeyboardConnection connection = std::move(*pendingConnection_);
        pendingConnection_.reset();
        ConnectKeyboard(std::move(connection));
    }
    if (pendingLanguage_ >= 0) {
        OnLanguage(pendingLanguage_);  // rebuilds the profile menu too
    } else {
        RebuildProfileMenu();
    }
    emit ContentsMade();
}

void CTesselDlg::BuildContents() {
    contentsBuilt_ = true;
    auto make = [this](int id) {
        auto button = std::make_unique<CPngButton>(this, id);
        connect(button.get(), &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        return button;
    };
    okButton_ = make(command_id::kOk);
    cancelButton_ = make(command_id::kCancel);
    helpButton_ = make(command_id::kHelp);
    minimizeButton_ = make(command_id::kMinimize);
    closeButton_ = make(command_id::kClose);
    menuButton_ = make(command_id::kMenuButton);
    linkButton_ = make(command_id::kWebLink);
    applyButton_ = make(kApplyButton);
    applyButton_->setEnabled(changesPending_);
    siteButton_ = make(command_id::kMakerSite);
    social1Button_ = make(command_id::kSocial1);
    social2Button_ = make(command_id::kSocial2);
    versionButton_ = make(command_id::kVersion);

    keyboardMap_ = std::make_unique<KeyboardMap>(*this, [this](bool pending) { SetChangesPending(pending); });
    connect(keyboardMap_.get(), &KeyboardMap::KeyClicked, this, &CTesselDlg::OnKeyButton);
    repaintChains_ = std::make_unique<RepaintChains>(*this, *keyboardMap_, [this] { return FlipValue(); });
    switchMode_ = std::make_unique<SwitchMode>(*keyboardMap_, stateImages_[state_image::kColour0],
                                               stateImages_[state_image::kColour1],
                                               [this](bool pending) { SetChangesPending(pending); });
    profileBar_ = std::make_unique<ProfileBar>(*this);
    connect(profileBar_.get(), &ProfileBar::Command, this, &CTesselDlg::OnCommand);
    connect(keyboardMap_.get(), &KeyboardMap::FlipClicked, this, &CTesselDlg::ToggleFlipView);
    lighting_ = std::make_unique<LightingPanel>(
        LightingPanelHost{*this, *keyboardMap_, *profileBar_,
                          [this](TextSection section, std::string_view key) {
                              const int index = services_.languageIndex ? services_.languageIndex() : 0;
                              return services_.lookup ? services_.lookup(section, key, index) : std::string();
                          },
                          [this] {
                              const AppContext* app = sync_->Connection().app;
                              return app != nullptr ? SelectProfile(app->activeProfile.load()) : 0;
                          },
                          [this] { RedrawKeyMarks(); }},
        services_.paths.skinDir.string());
    sync_ = std::make_unique<KeyboardSync>(
        KeyboardSync::Window{*keyboardMap_, *profileBar_, *lighting_, [this] { OnKeyboardRemoved(); }});
    progress_ = std::make_unique<QLabel>(this);
    apply_ = std::make_unique<ApplyController>(*this, *progress_, services_.paths.skinDir.string(), *services_.prompt);
    connect(apply_.get(), &ApplyController::Finished, this, &CTesselDlg::OnApplyFinished);
    notice_ = std::make_unique<ConfigurationNotice>(*this);
    connect(notice_.get(), &ConfigurationNotice::ReadAgain, this, [this] { EnsureConfigurationRead(); });
}

KeyboardMap& CTesselDlg::Keys() {
    EnsureContents();
    return *keyboardMap_;
}

RepaintChains& CTesselDlg::Repaints() {
    EnsureContents();
    return *repaintChains_;
}

SwitchMode& CTesselDlg::Switch() {
    EnsureContents();
    return *switchMode_;
}

ProfileBar& CTesselDlg::Profiles() {
    EnsureContents();
    return *profileBar_;
}

KeyboardSync& CTesselDlg::Sync() {
    EnsureContents();
    return *sync_;
}

LightingPanel& CTesselDlg::Lighting() {
    EnsureContents();
    return *lighting_;
}

ConfigurationNotice& CTesselDlg::Notice() {
    EnsureContents();
    return *notice_;
}

ApplyController& CTesselDlg::Apply() {
    EnsureContents();
    return *apply_;
}

// ---- Messages ----

void CTesselDlg::PostPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam) {
    QMetaObject::invokeMethod(
        this, [this, message, firstParam, secondParam] { OnPrivateMessage(message, firstParam, secondParam); },
        Qt::QueuedConnection);
}

intptr_t CTesselDlg::SendPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam) {
    if (QThread::currentThread() == thread()) return OnPrivateMessage(message, firstParam, secondParam);
    // Handed back through an atomic: the wait inside Qt is not visible to the thread checker, the atomic is.
    std::atomic<intptr_t> result{0};
    QMetaObject::invokeMethod(
        this,
        [this, message, firstParam, secondParam, &result] {
            result.store(OnPrivateMessage(message, firstParam, secondParam));
        },
        Qt::BlockingQueuedConnection);
    return result.load();
}

intptr_t CTesselDlg::OnPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam) {
    if (!TagMatches(message, firstParam)) return 0;
    // A keyboard's state and the lighting panel's slider reach the contents; the rest needs none.
    switch (static_cast<PrivateMessage>(message)) {
        case PrivateMessage::KeyboardRemoved:
        case PrivateMessage::Prof:
        case PrivateMessage::Led:
        case PrivateMessage::SliderMoved: EnsureContents(); break;
        default: break;
    }
    switch (static_cast<PrivateMessage>(message)) {
        case PrivateMessage::Init: OnInit(); break;
        case PrivateMessage::Open: OpenWindow(); break;
        case PrivateMessage::Kill: ExitSequence(); break;
        case PrivateMessage::KeyboardRemoved: sync_->OnDetached(); break;
        case PrivateMessage::Lang: OnLanguage(static_cast<int>(secondParam)); break;
        case PrivateMessage::Prof:
            sync_->OnAttached();
            ShowConfigurationSource();
            break;
        case PrivateMessage::Led: sync_->OnGKeyBankChanged(); break;
        case PrivateMessage::SliderMoved:
            lighting_->OnSliderMessage(static_cast<int>(firstParam), static_cast<int>(secondParam));
            break;
    }
    return 0;
}

void CTesselDlg::SetTrayState(int kind, int icon) { trayIcon_.SetTrayState(kind, icon); }

// The end of initialisation: the notification icon, the tray-ready mark, and hidden. On a desktop without a
// notification area the hidden program could not be reached, so a start from the menu opens the window.
void CTesselDlg::OnInit() {
    const bool inTray =
        trayIcon_.Create(this, QString::fromStdString(Text("KEYBOARD_TRAY_DESC")), kIconNoKeyboard, kTrayIconId);
    RebuildProfileMenu();
    SetTrayReady(true);
    hide();
    emit TrayReady();
    // While the first arrival is still being decided, the arrival opens the window itself.
    const bool arrivalDecided = services_.context == nullptr || services_.context->presence.load();
    if (!inTray && services_.openWithoutTray && arrivalDecided) QTimer::singleShot(0, this, [this] { OpenWindow(); });
}

void CTesselDlg::OnLanguage(int languageIndex) {
    if (aboutBox_) aboutBox_->OnLanguageMessage(kTagLang, languageIndex);
    if (services_.relabelKeyEditor) services_.relabelKeyEditor(languageIndex);
    if (!contentsBuilt_) {
        pendingLanguage_ = languageIndex;  // the contents are labelled when they are made
        return;
    }
    minimizeButton_->SetTooltip(LangText("MAIN_MINIMIZE_PROMPT", languageIndex), true);
    menuButton_->SetTooltip(LangText("MAIN_MENU_PROMPT", languageIndex), true);
    closeButton_->SetTooltip(LangText("MAIN_CLOSE_PROMPT", languageIndex), true);
    helpButton_->SetTooltip(LangText("MAIN_HELP_PROMPT", languageIndex), true);
    okButton_->setText(LangText("PROFILE_OK", languageIndex));
    cancelButton_->setText(LangText("PROFILE_CANCLE", languageIndex));
    applyButton_->setText(LangText("PROFILE_APPLY", languageIndex));
    notice_->Relabel(LangText("MAIN_CONFIG_NOT_READ", languageIndex), LangText("MAIN_READ_AGAIN", languageIndex),
                     LangText("MAIN_READING_KEYBOARD", languageIndex));
    const char* profileKeys[] = {"PROFILE_1", "PROFILE_2", "PROFILE_3"};
    for (std::size_t i = 0; i < ProfileBar::kProfileButtons.size(); ++i)
        profileBar_->Button(ProfileBar::kProfileButtons[i])->setText(LangText(profileKeys[i], languageIndex));
    profileBar_->Button(ProfileBar::kMacroButton)->setText(LangText("PROFILE_MACRO", languageIndex));
    profileBar_->Button(ProfileBar::kDefaultButton)->setText(LangText("PROFILE_DEFAULT", languageIndex));
    lighting_->Relabel();
    RebuildProfileMenu();  // the profile names of the menu and the name button, in the new language
    repaintChains_->SetFlipTips(LangText("FLIP_TO_D_TIP", languageIndex), LangText("FLIP_TO_F_TIP", languageIndex));
    for (CPngButton* b :
         {okButton_.get(), cancelButton_.get(), applyButton_.get(), profileBar_->Button(ProfileBar::kProfileButtons[0]),
          profileBar_->Button(ProfileBar::kProfileButtons[1]), profileBar_->Button(ProfileBar::kProfileButtons[2]),
          profileBar_->Button(ProfileBar::kMacroButton), profileBar_->Button(ProfileBar::kDefaultButton),
          profileBar_->Button(ProfileBar::kProfileNameButton)}) {
        b->SetTextStyle(true, kTextFontSize, QString::fromLatin1(kTextFont), kTextNormal, kTextHover, kTextPressed,
                        kTextDisabled, kTextChecked);
    }
}

void CTesselDlg::OnKeyboardRemoved() {
    // Refusals are ignored here: the keyboard is gone. The focus leaves the closed dialogs for Apply.
    AskSubDialogsToClose(false);
    applyButton_->setFocus();
}

void CTesselDlg::ConnectKeyboard(KeyboardConnection connection) {
    if (!contentsBuilt_) {
        pendingConnection_ = std::move(connection);
        return;
    }
    lighting_->Connect(connection.model);
    if (KeyboardModel* model = connection.model) {
        connect(model, &KeyboardModel::ArrivalReadStarted, this, [this] { notice_->ShowReading(true); });
        connect(model, &KeyboardModel::ConfigurationRead, this, [this] {
            notice_->ShowReading(false);
            sync_->OnConfigurationRead();
            ShowConfigurationSource();
        });
        // Configuration work on the model's worker holds the configuration: what is drawn from it waits.
        connect(model, &KeyboardModel::PropertiesChanged, this, [this, model](const QStringList& names) {
            if (names.contains(QStringLiteral("Busy")) && !apply_->Busy()) sync_->SetBusy(model->State().busy);
        });
    }
    KeyboardModel* model = connection.model;
    sync_->Connect(std::move(connection));
    // Contents made after the keyboard arrived draw what the model has read of it, or say that it is being read.
    if (model != nullptr && model->ArrivalReading()) notice_->ShowReading(true);
    if (model != nullptr && model->ArrivalRead()) {
        sync_->OnConfigurationRead();
        ShowConfigurationSource();
        lighting_->OnShownLighting(true);
    }
}

void CTesselDlg::StartLightingRereadTimer() { lightingRereadTimer_.start(); }

void CTesselDlg::OnKeyButton(int controlId) {
    EnsureContents();
    if (notice_->Reading()) return;  // the keys take clicks once the keyboard has been read
    if (lighting_->IsOpen()) return lighting_->PaintKey(controlId);
    // Nothing is edited in a fallback: the keyboard is read again first.
    if (!EnsureConfigurationRead()) return;
    const KeyboardConnection& c = sync_->Connection();
    if (switchMode_->OnKeyClick(controlId, c.sets, c.app != nullptr ? c.app->activeProfile.load() : -1)) return;
    if (controlId == kFnControlId) return;
    const std::optional<uint16_t> record = KeyRecordOfControl(controlId, sync_->GKeyBankIsB());
    if (!record || !services_.openKeyEditor) return;
    keyboardMap_->SetHighlighted(controlId, true);
    services_.openKeyEditor(controlId, *record, controlId == kMacroOnlyKey);
    keyboardMap_->SetHighlighted(controlId, false);
}

// The key marks of the active profile, drawn again once the lighting panel's frames are gone. Not while an
// Apply holds the configuration: its end redraws them.
void CTesselDlg::RedrawKeyMarks() {
    const KeyboardConnection& c = sync_->Connection();
    if (!c.Complete() || apply_->Busy() || c.model->ConfigurationBusy()) return;
    ConfigLock lock(c.sets->WorkingConfigLock);
    RefreshKeyButtons(*c.sets, std::max(c.app->activeProfile.load(), 0), sync_->GKeyBankIsB(), *keyboardMap_, *c.texts);
}

// ---- Commands ----

void CTesselDlg::OnCommand(int command) {
    if (CommandNeedsContents(command)) EnsureContents();
    switch (command) {
        case command_id::kOk: ApplyChanges(true); break;
        case command_id::kDynamicMenu: ShowProfileMenu(); break;
        case command_id::kMenuButton: ShowButtonMenu(); break;
        case command_id::kRestore: RestoreFromChosenFile(); break;
        case command_id::kBackup: BackupToChosenFile(); break;
        case command_id::kFirmwareUpdate: ShowFirmwareUpdate(); break;
        case ProfileBar::kProfileNameButton: ShowProfileManager(); break;
        case ProfileBar::kMacroButton: OnKeyButton(kMacroOnlyKey); break;
        case kApplyButton: ApplyChanges(); break;
        case ProfileBar::kDefaultButton: RestoreDefaults(); break;
        case command_id::kCancel: reject(); break;
        case command_id::kTrayOpen: OpenWindow(); break;
        case command_id::kTrayPauseSwitching:
            if (following_ != nullptr) following_->SetPaused(!following_->Paused());
            break;
        case command_id::kTrayAbout:
        case command_id::kVersion:
        case command_id::kAboutSystemMenu: ShowAboutBox(); break;
        case command_id::kClose:
        case command_id::kTrayExit:
        case command_id::kMenuExit: ExitSequence(); break;
        case command_id::kHelp: OpenHelp(); break;
        case command_id::kMinimize: showMinimized(); break;
        case command_id::kWebLink: OpenSkinLink(); break;
        case command_id::kMakerSite: OpenAddress(ReadWebLinks(services_.paths.programDir).site); break;
        case command_id::kSocial1: OpenAddress(ReadWebLinks(services_.paths.programDir).social1); break;
        case command_id::kSocial2: OpenAddress(ReadWebLinks(services_.paths.programDir).social2); break;
        case command_id::kTextRefresh:
            sync_->OnLightingChanged();  // the lighting state and the effect list, named again, from the keyboard
            RefreshTexts();
            break;
        case command_id::kSwitch: ToggleSwitchMode(); break;
        default: OnNumberedCommand(command); break;
    }
}

// Commands that come in ranges: profile buttons, report rates, the profile menu's items.
void CTesselDlg::OnNumberedCommand(int command) {
    const auto& profiles = ProfileBar::kProfileButtons;
    const auto& rates = ProfileBar::kReportRateButtons;
    if (const auto p = std::find(profiles.begin(), profiles.end(), command); p != profiles.end()) {
        OnProfileButton(static_cast<int>(p - profiles.begin()));
    } else if (const auto r = std::find(rates.begin(), rates.end(), command); r != rates.end()) {
        OnReportRate(static_cast<int>(r - rates.begin()));
    } else if (command >= ProfileBar::kDefaultProfileCommand && command <= kLastProfileMenuCommand) {
        OnProfileMenuItem(command - ProfileBar::kFirstProfileCommand);
    }
}

void CTesselDlg::ApplyChanges(bool hideAfter) {
    EnsureContents();
    WaitForArrivalRead();
    if (apply_->Busy()) return;
    const KeyboardConnection& c = sync_->Connection();
    // A restore over the bus works on the same configuration: the window waits for it, as it would for its own.
    if (c.Complete() && c.model->ConfigurationBusy()) {
        services_.prompt->ShowMessage(Text("SERVICE_BUSY"));
        return;
    }
    ApplyController::Launch launch;
    // A fallback is never sent: the model reads the keyboard again in its place, pending edits or not.
    readingFallback_ = c.Complete() && c.sets->WorkingSource.load() == ConfigurationSource::Fallback;
    if ((changesPending_ || readingFallback_) && c.Complete()) {
        launch = [model = c.model](ApplyController::Finish finish) {
            model->Apply([finish](const KeyboardModel::WorkOutcome& outcome) {
                finish(outcome.succeeded, outcome.messages);
            });
        };
    }
    sendingChanges_ = static_cast<bool>(launch);
    hideAfterApply_ = hideAfter;
    // Keyboard events that need the configuration wait until the worker has let go of it.
    sync_->SetBusy(true);
    apply_->Start(std::move(launch));
}

void CTesselDlg::OnApplyFinished(bool succeeded) {
    if (afterApply_) {
        auto after = std::move(afterApply_);
        afterApply_ = nullptr;
        after(succeeded);
    } else if (sendingChanges_ && succeeded) {
        SetChangesPending(false);
    }
    sendingChanges_ = false;
    const KeyboardConnection& c = sync_->Connection();
    if (readingFallback_ && c.Complete() && c.sets->WorkingSource.load() != ConfigurationSource::Fallback)
        sync_->ShowReadConfiguration();
    readingFallback_ = false;
    sync_->SetBusy(false);
    ShowConfigurationSource();
    if (hideAfterApply_) hide();
    hideAfterApply_ = false;
}

void CTesselDlg::RestoreDefaults() {
    EnsureContents();
    const KeyboardConnection& c = sync_->Connection();
    if (apply_->Busy() || !c.Complete()) return;
    if (!services_.prompt->AskYesNo(Text("MAIN_PROMPT_DEFAULT"), false)) return;
    // Only the active profile's keys are reset: the rest must be the keyboard's before anything is sent.
    if (!EnsureConfigurationRead()) return;
    ResetProfileKeys(*c.sets, c.app->activeProfile.load(), sync_->GKeyBankIsB(), *keyboardMap_, *c.texts);
    lighting_->ResetLighting();  // with the lighting panel open, the shown profile's lighting too
    ApplyChanges();
}

void CTesselDlg::ToggleSwitchMode() {
    const KeyboardConnection& c = sync_->Connection();
    if (apply_->Busy()) return;
    switchMode_->Toggle(c.sets, c.app != nullptr ? c.app->activeProfile.load() : -1);
}

void CTesselDlg::OpenWindow() {
    if (!KeyboardPresentOrArriving()) {
        if (services_.prompt != nullptr) services_.prompt->ShowMessage(Text("MAIN_NO_DEVICE_PROMPT"));
        return;
    }
    if (services_.context->lastDeviceCount.load() == 0) return;  // the arrival opens the window when read
    // Leaving the tool-window style gives the window its taskbar button.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    showNormal();
    raise();
    activateWindow();
}

// Whether a keyboard is present, or its arrival is still being read; in that case the request to open is kept
// for the arrival, so that a start during the arrival's reads never says that no keyboard is connected. The mark
// is set before the arrival's state is looked at, and the arrival takes the mark only after it has ended: either
// the arrival takes the request, or this sees the keyboard present.
bool CTesselDlg::KeyboardPresentOrArriving() {
    AppContext* const app = services_.context;
    if (app == nullptr) return false;
    if (app->lastDeviceCount.load() != 0) return true;
    app->openAfterArrival.store(true);
    if (app->arrivalUnderway.load()) return true;
    app->openAfterArrival.store(false);
    return app->lastDeviceCount.load() != 0;
}

void CTesselDlg::OpenHelp() {
    if (!services_.openUrl) return;
    const std::filesystem::path page = services_.paths.helpDir / "index.html";
    services_.openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

void CTesselDlg::OpenSkinLink() {
    const std::string site = ReadWebLinks(services_.paths.programDir).site;
    const std::string link = LayoutReader().GetString("SCREEN", "Link", site).value_or(site);
    OpenAddress(IsWebAddress(link) ? link : std::string());
}

// An empty address (none installed, or not a web address) opens nothing.
void CTesselDlg::OpenAddress(const std::string& address) {
    if (address.empty() || !services_.openUrl) return;
    services_.openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void CTesselDlg::ShowAboutBox() {
    if (!aboutBox_) {
        aboutBox_ = new CAboutDlg(
            this,
            [this](std::string_view key, int index) {
                return services_.lookup ? services_.lookup(TextSection::Text, key, index) : std::string();
            },
            services_.languageIndex, ReadWebLinks(services_.paths.programDir));
        aboutBox_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void CTesselDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window has no frame and so no system menu; its background offers the About item instead, and
    // the interface languages, each named in its own language.
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("&About..."));
    menu.addSeparator();
    QMenu* languages = menu.addMenu(QStringLiteral("Language"));
    const QString names[] = {QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                             QStringLiteral("Français")};
    const int current = services_.languageIndex ? services_.languageIndex() : 0;
    for (int i = 0; i < 4; ++i) {
        QAction* item = languages->addAction(names[i]);
        item->setCheckable(true);
        item->setChecked(i == current);
        item->setData(i);
    }
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == about) {
        OnCommand(command_id::kAboutSystemMenu);
    } else if (chosen != nullptr && chosen->parent() == languages) {
        ChangeLanguage(chosen->data().toInt());
    }
}

void CTesselDlg::ChangeLanguage(int languageIndex) {
    if (services_.storeLanguage) services_.storeLanguage(languageIndex);
    SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::Lang), kTagLang, ClampLanguageIndexForSend(languageIndex));
    RefreshTexts();
}

// The texts the relabel message does not cover: the tray tooltip and the whole window.
void CTesselDlg::RefreshTexts() {
    trayIcon_.SetTip(QString::fromStdString(Text("KEYBOARD_TRAY_DESC")));
    update();
}

// Keys reach the window here before its own processing. Message 0x001E, the system's time-change broadcast
// on which pending changes were applied, has no source on Linux (neither X11, Wayland nor the session bus sends
// a window such a notice), so nothing here applies changes on it.
void CTesselDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F1: OpenHelp(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Enter and Escape neither close nor hide the main window.
            event->accept();
            return;
        default: CBaseDialog::keyPressEvent(event);
    }
}

// OK and Cancel hide the window; the program keeps running in the notification area.
void CTesselDlg::accept() { hide(); }
void CTesselDlg::reject() { hide(); }

bool CTesselDlg::AskSubDialogsToClose(bool stopAtRefusal) {
    // The About box can always close; the profile manager and the key editor are asked.
    if (aboutBox_) aboutBox_->close();
    const bool managerClosed = profileDlg_ == nullptr || profileDlg_->AskToClose();
    if (!managerClosed && stopAtRefusal) return false;
    const bool editorClosed = !services_.closeKeyEditor || services_.closeKeyEditor();
    return managerClosed && editorClosed;
}

bool CTesselDlg::ExitSequence() {
    hide();
    // The configuration is freed after the window: a running Apply finishes first.
    if (contentsBuilt_) apply_->WaitUntilIdle();
    if (!AskSubDialogsToClose(true)) return false;
    if (services_.releaseInstanceResources) services_.releaseInstanceResources();
    trayIcon_.Delete();
    SetChangesPending(false);
    ReleaseSkin();
    emit ExitFinished();
    return true;
}

void CTesselDlg::SetChangesPending(bool pending) {
    const bool changed = changesPending_ != pending;
    changesPending_ = pending;
    if (applyButton_) applyButton_->setEnabled(pending);
    if (changed) emit ChangesPendingChanged(pending);
}

// ---- Start-up parts ----

void CTesselDlg::LoadStateImages() {
    stateImageClientSize_ = size();
    stateImagesLoaded_ = false;
    for (QImage& image : stateImages_) image = QImage();
    if (isVisible()) EnsureStateImages();
}

void CTesselDlg::EnsureStateImages() {
    if (stateImagesLoaded_) return;
    stateImagesLoaded_ = true;
    const std::string programDir = services_.paths.programDir.string();
    // Each picture is decoded once, the different ones side by side; the flip view's set names the same
    // pictures as the first and shares their surfaces.
    std::vector<std::future<std::string>> decodes;
    int firstOf[11];
    for (int i = 0; i < 11; ++i) {
        int same = 0;
        while (same < i && std::string_view(kStateImageFiles[same]) != kStateImageFiles[i]) ++same;
        firstOf[i] = same;
        if (same == i) {
            decodes.push_back(std::async(std::launch::async, [this, i, programDir] {
                std::string error;
                LoadStateSurface(stateImages_[i], programDir, kStateImageFiles[i], stateImageClientSize_, &error);
                return error;
            }));
        }
    }
    for (std::future<std::string>& decode : decodes) {
        if (std::string error = decode.get(); !error.empty()) OnSkinPictureFailed(error);
    }
    for (int i = 0; i < 11; ++i) {
        if (firstOf[i] != i) stateImages_[i] = stateImages_[firstOf[i]];
    }
    update();
}

// Reported once the show is over, so that a message box never opens inside the show.
void CTesselDlg::OnSkinPictureFailed(const std::string& error) {
    if (!services_.reportSkinFailure) return CBaseDialog::OnSkinPictureFailed(error);
    QTimer::singleShot(0, this, [report = services_.reportSkinFailure, error] { report(error); });
}

// The contents are made before the window becomes visible: children made during its show would stay hidden.
void CTesselDlg::setVisible(bool visible) {
    if (visible) EnsureContents();
    CBaseDialog::setVisible(visible);
}

void CTesselDlg::showEvent(QShowEvent* event) {
    EnsureStateImages();
    CBaseDialog::showEvent(event);  // decodes the background and shapes the window
}

void CTesselDlg::PlaceShellControls() {
    if (!contentsBuilt_) {
        placementAsked_ = true;
        return;
    }
    using namespace state_image;
    const std::string& file = LayoutFile();
    const FaceSet faces{&stateImages_[kNormal], &stateImages_[kOver], &stateImages_[kDown], &stateImages_[kDisable],
                        &stateImages_[kDisable]};
    PlaceImageButton(*okButton_, file, kSkinButtonSection, "CONTROL_OK", faces);
    PlaceImageButton(*cancelButton_, file, kSkinButtonSection, "CONTROL_CANCEL", faces);
    PlaceImageButton(*helpButton_, file, kSkinButtonSection, "CONTROL_HELP", faces);
    PlaceImageButton(*minimizeButton_, file, kSkinButtonSection, "CONTROL_MINIMIZE", faces);
    PlaceImageButton(*closeButton_, file, kSkinButtonSection, "CONTROL_CLOSE", faces);
    PlaceImageButton(*menuButton_, file, kSkinButtonSection, "CONTROL_MENU", faces);
    PlaceImageButton(*linkButton_, file, kSkinButtonSection, "VORELL_LINK", faces);
    PlaceFooterButtons(faces);
    keyboardMap_->Place(
        file, MainFaces{&stateImages_[kNormal], &stateImages_[kOver], &stateImages_[kDown], &stateImages_[kDisable]});
    profileBar_->Place(file, faces);
    PlaceControl(*progress_, file, kSkinButtonSection, "CONTROL_JDTStatic");
    notice_->Place(file);
    lighting_->Place(file);
    keyboardMap_->ApplyFlipView(FlipValue());
    repaintChains_->Install(file, &stateImages_[kArrow]);
    const bool applyEnabled = changesPending_;
    PlaceImageButton(*applyButton_, file, kSkinButtonSection, "CONTROL2_APPLY", faces);
    applyButton_->setEnabled(applyEnabled && applyButton_->isEnabled());
}

void CTesselDlg::PlaceFooterButtons(const FaceSet& faces) {
    const std::string& file = LayoutFile();
    const WebLinks links = ReadWebLinks(services_.paths.programDir);
    const struct {
        CPngButton& button;
        const char* key;
        const std::string& address;
    } linkButtons[] = {{*siteButton_, "CONTROL_Network", links.site},
                       {*social1Button_, "CONTROL_Facebook", links.social1},
                       {*social2Button_, "CONTROL_twitter", links.social2}};
    for (const auto& link : linkButtons) {
        PlaceImageButton(link.button, file, kSkinButtonSection, link.key, faces);
        // The background leaves these icons out: a hidden button leaves no icon that does nothing.
        link.button.setVisible(!link.address.empty());
    }
    PlaceImageButton(*versionButton_, file, kSkinButtonSection, "VORELL_VER", faces);
}

void CTesselDlg::ApplyWindowStyle() {
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    setWindowTitle(QString::fromStdString(Text("MAIN_CAPTION")));
}

CPngButton& CTesselDlg::Button(int controlId) {
    EnsureContents();
    switch (controlId) {
        case command_id::kOk: return *okButton_;
        case command_id::kCancel: return *cancelButton_;
        case command_id::kHelp: return *helpButton_;
        case command_id::kMinimize: return *minimizeButton_;
        case command_id::kClose: return *closeButton_;
        case command_id::kMenuButton: return *menuButton_;
        case command_id::kWebLink: return *linkButton_;
        case command_id::kMakerSite: return *siteButton_;
        case command_id::kSocial1: return *social1Button_;
        case command_id::kSocial2: return *social2Button_;
        case command_id::kVersion: return *versionButton_;
        default: return *applyButton_;
    }
}

std::string CTesselDlg::Text(std::string_view key) const {
    if (!services_.lookup) return {};
    const int index = services_.languageIndex ? services_.languageIndex() : 0;
    return services_.lookup(TextSection::Text, key, index);
}

QString CTesselDlg::LangText(std::string_view key, int languageIndex) const {
    if (!services_.lookup) return {};
    return QString::fromStdString(services_.lookup(TextSection::Text, key, languageIndex));
}

}  // namespace tessel
