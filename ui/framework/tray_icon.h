// One notification-area icon: its picture, tooltip, right-click menu and double-click command. The owner
// window drives it; the icon logic of the main window (base icon and transfer icon) is SetTrayState.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <vector>

#include "ui/framework/tray_icon_state.h"

class QMenu;
class QWidget;

namespace tessel {

// The tooltip holds at most this many characters.
constexpr int kTrayTipMax = 127;
// The tooltip text cut to 127 characters (never in the middle of a surrogate pair).
QString CutTrayTip(const QString& text);

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    struct MenuItem {
        int command;
        QString text;
        bool checkable = false;  // shown with a check mark that SetMenuItemChecked sets
    };
    // Runs a menu command on the notify window (its command handler).
    using CommandHandler = std::function<void(int command)>;
    // Called with the icon before its menu is shown (relabels the items).
    using MenuCallback = std::function<void(CTrayIcon&)>;
    // Gives the icon picture of a resource id.
    using IconLoader = std::function<QIcon(int resourceId)>;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Adds the icon. False when the desktop has no notification area or the window is missing; the program
    // then runs on without an icon and every later change is skipped.
    bool Create(QWidget* notifyWindow, const QString& tip, int iconResource, int iconId);
    // Shows the icon of a resource id.
    void SetIcon(int iconResource);
    // Replaces the tooltip (cut to 127 characters).
    void SetTip(const QString& text);
    // Removes the icon.
    void Delete();
    // The main window's icon logic; safe to call from any thread.
    void SetTrayState(int kind, int icon);

    void SetMenuItems(std::vector<MenuItem> items);
    void SetMenuItemText(int command, const QString& text);
    void SetMenuItemChecked(int command, bool checked);
    // A short notice beside the icon (a switch the keyboard refused); nothing without a notification area.
    void ShowNotice(const QString& title, const QString& text);
    void SetCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }
    void SetMenuCallback(MenuCallback callback) { menuCallback_ = std::move(callback); }
    void SetIconLoader(IconLoader loader) { iconLoader_ = std::move(loader); }
    void SetSingleClickCommand(int command) { singleClickCommand_ = command; }
    void SetDefaultCommand(int command) { defaultCommand_ = command; }

    bool IsPresent() const { return present_; }
    int ShownIcon() const { return state_.Shown(); }
    int IconResource() const { return iconResource_; }
    QString Tip() const { return tip_; }
    bool PendingClick() const { return pendingClick_; }
    int DefaultCommand() const { return defaultCommand_; }
    QMenu* Menu() const { return menu_.get(); }

    // What the icon does on a mouse action: the menu is prepared on a right-click, a double-click runs the
    // default command (or the first item), a single click only notes a pending click.
    void OnTrayNotification(QSystemTrayIcon::ActivationReason reason);
    // Relabels and prepares the menu for showing.
    void PrepareMenu();

private:
    void RunCommand(int command);
    // Brings the icon to the state's recorded icon; window thread only.
    void ShowRecordedIcon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QWidget> notifyWindow_;
    std::vector<MenuItem> items_;
    TrayIconState state_;
    bool present_ = false;
    bool pendingClick_ = false;
    int singleClickCommand_ = 0;
    int defaultCommand_ = 0;
    int iconResource_ = 0;
    int iconId_ = 0;
    QString tip_;
    CommandHandler commandHandler_;
    MenuCallback menuCallback_;
    IconLoader iconLoader_;
};

}  // namespace tessel
