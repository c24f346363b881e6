// The main window: the skinned, tray-resident window that composes the keyboard map, the profile bar, the
// lighting panel and the keyboard sync. It owns the notification icon and the About box, answers its private
// messages (numbered, with four-letter tags) and runs the exit sequence.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/app_context.h"
#include "base/app_paths.h"
#include "base/settings_store.h"
#include "base/text_source.h"
#include "base/user_prompt.h"
#include "profiles/profile_selection.h"
#include "ui/framework/about_dlg.h"
#include "ui/framework/base_dialog.h"
#include "ui/framework/png_button.h"
#include "ui/framework/tray_icon.h"
#include "ui/main/apply_controller.h"
#include "ui/main/configuration_notice.h"
#include "ui/main/keyboard_connection.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/keyboard_sync.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/profile_bar.h"
#include "ui/main/profile_dlg.h"
#include "ui/main/repaint_chains.h"
#include "ui/main/rules_dlg.h"
#include "ui/main/switch_mode.h"
#include "ui/main/update_dlg.h"

class QLabel;
class QUrl;

namespace tessel {

class ProfileFollowing;

// What the main window needs from the rest of the program.
struct MainWindowServices {
    AppContext* context = nullptr;
    FixedPaths paths;
    // The text of key in section, in the language of the index (the language tables).
    std::function<std::string(TextSection, std::string_view key, int languageIndex)> lookup;
    // The current language index, read from the settings on every call.
    std::function<int()> languageIndex;
    UserPrompt* prompt = nullptr;  // required: Apply and Default report and ask through it
    // Opens an address or a file with the desktop's default handler.
    std::function<void(const QUrl&)> openUrl;
    // Whether the window's contents (the keyboard map, the profile bar, the lighting panel, the shell's buttons and
    // what drives them) wait until they are first needed: the window is shown, a keyboard's state arrives, a
    // command or caller reaches them. A program that waits in the tray then holds only its icon. Otherwise they
    // are made with the window.
    bool buildContentsOnFirstNeed = false;
    // Closes the single-instance guard and the named events (exit sequence).
    std::function<void()> releaseInstanceResources;
    // Stores the interface language of an index 0..3 in the settings.
    std::function<void(int languageIndex)> storeLanguage;
    // Whether a start without a notification area shows the window (or the no-device prompt) at once, as OPEN
    // would: a start from the menu. Started with /Start the program stays out of sight.
    bool openWithoutTray = false;
    // Tells the user that a skin picture failed to decode at first show (one line naming the file).
    std::function<void(const std::string& line)> reportSkinFailure;
    // The program's settings (the flip view is kept there); may be null in tests that do not flip.
    SettingsStore* settings = nullptr;
    // Asks for a configuration file (".fwc") to save to or open; empty when the user cancels.
    std::function<std::string(bool save)> chooseConfigurationFile;
    // Whether the key editor is open (a profile switch is refused then).
    std::function<bool()> keyEditorOpen;
    // Opens the key editor for a key record (the button's control id, and whether only macros may be chosen);
    // returns when the editor has closed.
    std::function<void(int controlId, uint16_t keyRecord, bool macroOnly)> openKeyEditor;
    // Asks an open key editor to close (exit sequence, keyboard removed); false when it refused.
    std::function<bool()> closeKeyEditor;
    // Relabels the key editor, if it exists, in the language of the index.
    std::function<void(int languageIndex)> relabelKeyEditor;
};

// Command and control ids of the shell.
namespace command_id {
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kAboutSystemMenu = 16;
constexpr int kWebLink = 1121;
constexpr int kHelp = 1122;
constexpr int kMinimize = 1123;
constexpr int kClose = 1124;
constexpr int kMenuButton = 1139;
constexpr int kDynamicMenu = 1009;  // the profile menu, the tray icon's single-click command
constexpr int kSwitch = 1144;       // hidden: switch mode of the key buttons
constexpr int kMakerSite = 1219;
constexpr int kSocial1 = 1220;
constexpr int kSocial2 = 1221;
constexpr int kVersion = 1134;  // the version text at the window's foot: opens the About box
constexpr int kTrayOpen = 32771;
constexpr int kTrayAbout = 32773;
constexpr int kTrayExit = 32774;
constexpr int kMenuExit = 32779;
constexpr int kRestore = 32776;
constexpr int kBackup = 32777;
constexpr int kFirmwareUpdate = 32780;
constexpr int kTextRefresh = 32784;  // re-reads the texts the relabel message does not cover
constexpr int kTrayPauseSwitching = 32790;  // pauses or resumes the profile following the focused window
}  // namespace command_id

class CTesselDlg : public CBaseDialog {
    Q_OBJECT
public:
    // The tray icon's menu and icon id, and the notification message number the icon reports with.
    static constexpr int kTrayIconId = 140;
    static constexpr int kTrayCallbackMessage = 1725;

    explicit CTesselDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CTesselDlg() override;
    // Showing the window makes its contents first.
    void setVisible(bool visible) override;

    // ---- Messages from any thread ----
    // Queued to the window thread.
    void PostPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam);
    // Runs on the window thread; the caller waits until it has been handled.
    intptr_t SendPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam);
    // The handler itself (window thread): ignores a message whose tag does not match.
    intptr_t OnPrivateMessage(uint32_t message, uint32_t firstParam, intptr_t secondParam);

    // The tray icon's state logic, from any thread.
    void SetTrayState(int kind, int icon);
    // Set once the notification icon exists (the presence logic waits for it).
    bool IsTrayReady() const { return trayReady_.load(); }
    void SetTrayReady(bool ready) { trayReady_.store(ready); }

    // ---- Window-thread operations ----
    // Makes the window's contents now if they wait for their first need (see buildContentsOnFirstNeed): the
    // keyboard connection, the pending-edits mark, the language and the placement asked for meanwhile are
    // applied to them.
    void EnsureContents();
    bool ContentsBuilt() const { return contentsBuilt_; }
    // Sets up the eleven state images. They are decoded when the window is first shown (a program that
    // waits in the tray does not hold them); a missing picture leaves an empty surface.
    void LoadStateImages();
    // Decodes the state images now if that has not been done yet.
    void EnsureStateImages();
    bool StateImagesLoaded() const { return stateImagesLoaded_; }
    // Places the shell's own controls from the skin file; with the contents not made yet, once they are.
    void PlaceShellControls();
    // Tool-window style (no taskbar button) and the caption from the language file.
    void ApplyWindowStyle();
    void OnCommand(int command);
    // Shows the window when a keyboard is present (or, while its arrival is read, once it is), else the no-device
    // prompt.
    void OpenWindow();
    // The shutdown order: hide, ask the dialogs to close, release instance resources, remove the icon,
    // free the configuration, release the skin and end. Returns false when a dialog refused.
    bool ExitSequence();
    void OpenHelp();
    // A language command: stores the language and relabels every window in it.
    void ChangeLanguage(int languageIndex);
    // Hands the window what it reaches the keyboard and the configuration through.
    void ConnectKeyboard(KeyboardConnection connection);
    // A lighting change on the keyboard: read the lighting again soon, on the window thread (timer 1051).
    void StartLightingRereadTimer();
    // A click on a key, G-key, Fn or D button.
    void OnKeyButton(int controlId);
    // Apply: saves the pending edits to the profile cache and sends them to the keyboard, on a worker thread
    // while the progress picture turns; hideAfter hides the window once it has finished (OK).
    void ApplyChanges(bool hideAfter = false);
    // Default: after the user's Yes, the active profile's keys go back to their default functions and are
    // applied.
    void RestoreDefaults();
    // Before the configuration is edited: true when it may be, i.e. it is not a fallback, or the keyboard has just
    // been read again in its place. Otherwise the user is told ("MAIN_CONFIG_NOT_READ_PROMPT") and it is false.
    bool EnsureConfigurationRead();
    // Work on the configuration waits while the keyboard's arrival is being read: the read replaces the working
    // configuration, and what was done to it before would be lost. Returns at once when no read runs.
    void WaitForArrivalRead();
    // Says whether the working configuration is a fallback, and offers to read the keyboard again.
    ConfigurationNotice& Notice();
    ApplyController& Apply();
    // A report-rate button: rate 0..3 for the shown profile, marked at once.
    void OnReportRate(int rate);
    // A profile button: shows profile's lighting and, when the keyboard's active profile differs, switches to it.
    void OnProfileButton(int profile);
    // Switches the keyboard's active profile (the profile menu, the profile buttons). 1 when switched.
    int SelectProfile(int index);
    // An item of the profile menu by row: the default item (-1) selects as SelectProfile does, the three
    // on-board profiles (0..2) as their profile buttons do; a stored profile file (row 3 on) is loaded and sent
    // as a restore of that file, after the user's Yes ("PROFILE_LOAD_FILE_PROMPT").
    void OnProfileMenuItem(int row);
    // Refills the profile menu and the profile-name button from the active profile.
    void RebuildProfileMenu();
    // Flip1, Flip2: the stored flip view inverted and applied.
    void ToggleFlipView();
    // The button menu's backup and restore: a configuration file chosen, then saved or restored.
    void BackupToChosenFile();
    // The firmware update: confirmed, with a backup offered first, then the update dialog.
    void ShowFirmwareUpdate();
    // The profile manager, modal (the profile-name button).
    void ShowProfileManager();
    CTessel_DlgProfile* ProfileManager() const { return profileDlg_.get(); }
    void RestoreFromChosenFile();
    // Restores the configuration file (a backup, or a stored profile) through Apply's worker.
    void RestoreConfigurationFile(const std::string& path);
    // A stored profile file's row of the profile menu.
    void LoadStoredProfile(int row);

    CTrayIcon& TrayIcon() { return trayIcon_; }
    // The parts of the contents; each makes the contents first if they are not made yet.
    KeyboardMap& Keys();
    RepaintChains& Repaints();
    SwitchMode& Switch();
    ProfileBar& Profiles();
    KeyboardSync& Sync();
    LightingPanel& Lighting();
    CAboutDlg* AboutBox() const { return aboutBox_; }
    // The shell's image button with this control id (OK, Cancel, Help, Minimize, Close, menu, web link, the
    // three link buttons and the version text); any other id gives the Apply button.
    CPngButton& Button(int controlId);
    const QImage& StateImage(int index) const { return stateImages_[index]; }
    std::string Text(std::string_view key) const;
    bool ChangesPending() const { return changesPending_; }
    // Enables Apply when edits wait; the exit sequence clears it.
    void SetChangesPending(bool pending);
    // The profile following the focused window, which the tray menu pauses; null while there is none.
    void SetProfileFollowing(ProfileFollowing* following) { following_ = following; }
    ProfileFollowing* Following() const { return following_; }
    // The button menu's OpenRGB item: whether the server is on, and switching it (the message of a refusal, empty
    // when done). Without them the menu has no such item.
    struct OpenRgbItem {
        std::function<bool()> on;
        std::function<std::string(bool on)> change;
    };
    void SetOpenRgbItem(OpenRgbItem item) { openRgbItem_ = std::move(item); }
    // The button menu's per-application rules item opens the rules dialog with these; without a store the menu
    // has no such item.
    void SetRulesDialog(RulesDialogServices services) { rulesServices_ = std::move(services); }
    // The button menu's rules item: opens the rules dialog (made on first use), or brings it to the front.
    void ShowRulesDialog();
    CRulesDlg* RulesDialog() const { return rulesDlg_.get(); }

signals:
    // The exit sequence has finished; the event loop is to end.
    void ExitFinished();
    // The notification icon has been set up and the window hidden: the program is ready in the tray.
    void TrayReady();
    // Edits began or stopped waiting for Apply.
    void ChangesPendingChanged(bool pending);
    // The contents have just been made (once, in the window's life).
    void ContentsMade();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void OnSkinPictureFailed(const std::string& error) override;
    void reject() override;
    void accept() override;

private:
    // The contents themselves: the shell's buttons, the keyboard map, the profile bar, the lighting panel, the
    // keyboard sync, Apply's progress and controller, the configuration notice.
    void BuildContents();
    bool KeyboardPresentOrArriving();
    void OnInit();
    void OnLanguage(int languageIndex);
    void ShowAboutBox();
    void OpenSkinLink();
    void OpenAddress(const std::string& address);
    // Places the buttons at the window's foot; a link button whose address is empty is not shown.
    void PlaceFooterButtons(const FaceSet& faces);
    void OnKeyboardRemoved();
    void RedrawKeyMarks();
    void OnApplyFinished(bool succeeded);
    // The notice follows the working configuration's source.
    void ShowConfigurationSource();
    // Before the profile manager's Apply reloads the configuration: pending edits are applied or, on the user's
    // word, left to be thrown away. False when applying them failed (they stay, and nothing is reloaded).
    bool SettlePendingEdits();
    void OnNumberedCommand(int command);
    void ToggleSwitchMode();
    void ShowButtonMenu();
    void ShowProfileMenu();
    int FlipValue() const;
    ProfileSwitchContext SwitchContext();
    // The backup's file dialog and save: what the update dialog's backup button does.
    BackupOutcome BackupWithOutcome();
    void RefreshTexts();
    // Asks the About box, the profile manager and the key editor to close, in that order; true when all did.
    // stopAtRefusal: the first that refuses ends the round, and the ones after it stay as they are.
    bool AskSubDialogsToClose(bool stopAtRefusal);
    QString LangText(std::string_view key, int languageIndex) const;

    MainWindowServices services_;
    bool contentsBuilt_ = false;
    // Asked for before the contents were made, applied to them when they are.
    bool placementAsked_ = false;
    int pendingLanguage_ = -1;
    std::optional<KeyboardConnection> pendingConnection_;
    CTrayIcon trayIcon_;
    QPointer<CAboutDlg> aboutBox_;
    std::atomic<bool> trayReady_{false};
    bool changesPending_ = false;
    // main normal, over, down, disable; the same four again (flip view); arrow; colour 0; colour 1.
    QImage stateImages_[11];
    bool stateImagesLoaded_ = false;
    QSize stateImageClientSize_;
    std::unique_ptr<CPngButton> okButton_, cancelButton_, helpButton_, minimizeButton_, closeButton_, menuButton_,
        linkButton_, applyButton_;
    // The foot of the window: the web-site and the two social-network buttons, the version text.
    std::unique_ptr<CPngButton> siteButton_, social1Button_, social2Button_, versionButton_;
    std::unique_ptr<KeyboardMap> keyboardMap_;
    std::unique_ptr<RepaintChains> repaintChains_;
    std::unique_ptr<SwitchMode> switchMode_;
    std::unique_ptr<ProfileBar> profileBar_;
    std::unique_ptr<LightingPanel> lighting_;
    std::unique_ptr<KeyboardSync> sync_;
    QTimer lightingRereadTimer_;        // timer 1051: one shot, 0 ms
    std::unique_ptr<QLabel> progress_;  // control 1177: Apply's progress picture
    std::unique_ptr<ApplyController> apply_;
    std::unique_ptr<ConfigurationNotice> notice_;
    std::unique_ptr<CTessel_DlgProfile> profileDlg_;  // made on first use, kept for the window's life
    bool sendingChanges_ = false;                     // the running Apply sends pending edits
    bool readingFallback_ = false;                    // the running Apply reads a fallback again instead
    std::function<void(bool)> afterApply_;            // what the window does when the running work has finished
    bool hideAfterApply_ = false;
    ProfileFollowing* following_ = nullptr;
    OpenRgbItem openRgbItem_;
    RulesDialogServices rulesServices_;
    std::unique_ptr<CRulesDlg> rulesDlg_;  // made on first use, kept for the window's life
};

// Indices of the state images.
namespace state_image {
constexpr int kNormal = 0, kOver = 1, kDown = 2, kDisable = 3;
constexpr int kFlipNormal = 4, kFlipOver = 5, kFlipDown = 6, kFlipDisable = 7;
constexpr int kArrow = 8, kColour0 = 9, kColour1 = 10;
}  // namespace state_image

}  // namespace tessel
