/*
 * Shows one picture with a tooltip and a menu in the desktop's notification area and turns mouse
 * actions on it into command numbers for a handler. Create builds the system icon; without it the
 * setters still record the resource and the tooltip but draw nothing. A change of state may come
 * from another thread: it goes into the locked state_, and the drawing is left to the thread this
 * object lives in. Menu commands and the double-click both end in RunCommand.
 */
#include "ui/framework/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <QWidget>

#include "ui/framework/program_icons.h"

namespace tessel {

QString CutTrayTip(const QString& text) {
    if (text.size() <= kTrayTipMax) return text;
    int length = kTrayTipMax;
    // A text of 130 units is cut to 127, or to 126 when unit 127 is the first half of a surrogate
    // pair.
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
    iconLoader_ = ProgramIcon;
    connect(menu_.get(), &QMenu::aboutToShow, this, &CTrayIcon::PrepareMenu);
}

// Members go in reverse order, menu_ before icon_, so the icon is removed here while the menu it
// points to still exists.
CTrayIcon::~CTrayIcon() { Delete(); }

bool CTrayIcon::Create(QWidget* notifyWindow, const QString& tip, int iconResource, int iconId) {
    notifyWindow_ = notifyWindow;
    iconResource_ = iconResource;
    iconId_ = iconId;
    tip_ = CutTrayTip(tip);
    if (notifyWindow == nullptr || !QSystemTrayIcon::isSystemTrayAvailable()) {
        present_ = false;
        return false;
    }
    icon_ = std::make_unique<QSystemTrayIcon>(iconLoader_(iconResource));
    icon_->setToolTip(tip_);
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &CTrayIcon::OnTrayNotification);
    icon_->show();
    present_ = icon_->isVisible();
    return present_;
}

void CTrayIcon::SetIcon(int iconResource) {
    iconResource_ = iconResource;
    if (!present_ || !icon_) return;
    icon_->setIcon(iconLoader_(iconResource));
}

void CTrayIcon::SetTip(const QString& text) {
    tip_ = CutTrayTip(text);
    if (!present_ || !icon_) return;
    icon_->setToolTip(tip_);
}

void CTrayIcon::Delete() {
    if (icon_) {
        icon_->hide();
        icon_.reset();
    }
    present_ = false;
}

void CTrayIcon::SetTrayState(int kind, int icon) {
    // Request returns nothing when the shown icon stays the same, so repeated requests queue no
    // calls.
    if (!state_.Request(kind, icon)) return;
    // The window thread shows the recorded icon as it stands when the change reaches it, not the icon of this
    // request: changes from several threads then always leave the icon of the latest state, whatever order
    // their calls arrive in.
    if (QThread::currentThread() == thread()) {
        ShowRecordedIcon();
    } else {
        QMetaObject::invokeMethod(this, &CTrayIcon::ShowRecordedIcon, Qt::QueuedConnection);
    }
}

void CTrayIcon::ShowRecordedIcon() {
    const int recorded = state_.Shown();
    // If 142 and then 128 are recorded before the queued calls run, both calls read 128, and an
    // icon already at 128 is not drawn again.
    if (recorded != iconResource_) SetIcon(recorded);
}

void CTrayIcon::SetMenuItems(std::vector<MenuItem> items) {
    items_ = std::move(items);
    menu_->clear();
    for (const MenuItem& item : items_) {
        QAction* action = menu_->addAction(item.text);
        // The command is copied, because item refers into items_, which a later SetMenuItems
        // replaces.
        const int command = item.command;
        action->setData(command);
        action->setCheckable(item.checkable);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
}

void CTrayIcon::SetMenuItemText(int command, const QString& text) {
    for (QAction* action : menu_->actions()) {
        if (action->data().toInt() == command) action->setText(text);
    }
}

void CTrayIcon::SetMenuItemChecked(int command, bool checked) {
    for (QAction* action : menu_->actions()) {
        if (action->data().toInt() == command) action->setChecked(checked);
    }
}

void CTrayIcon::ShowNotice(const QString& title, const QString& text) {
    if (present_ && icon_) icon_->showMessage(title, text, QSystemTrayIcon::Warning);
}

void CTrayIcon::PrepareMenu() {
    // The default command is the menu's default item, or the first item when it has none.
    const QList<QAction*> actions = menu_->actions();
    // This replaces a value given by SetDefaultCommand whenever the menu has an action; an empty
    // menu leaves it alone.
    if (QAction* byDefault = menu_->defaultAction()) {
        defaultCommand_ = byDefault->data().toInt();
    } else if (!actions.isEmpty()) {
        defaultCommand_ = actions.first()->data().toInt();
    }
    if (menuCallback_) menuCallback_(*this);
    if (notifyWindow_) notifyWindow_->activateWindow();
}

void CTrayIcon::OnTrayNotification(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context: PrepareMenu(); break;
        case QSystemTrayIcon::DoubleClick: {
            pendingClick_ = false;
            if (notifyWindow_) notifyWindow_->activateWindow();
            int command = defaultCommand_;
            // 0 means no command: until the menu is first prepared or a default is set, the first
            // item runs.
            if (command == 0 && !items_.empty()) command = items_.front().command;
            if (command != 0) RunCommand(command);
            break;
        }
        case QSystemTrayIcon::Trigger:
            // A single click is only noted; it has no visible effect.
            if (singleClickCommand_ != 0) pendingClick_ = true;
            break;
        default: break;
    }
}

void CTrayIcon::RunCommand(int command) {
    if (commandHandler_) commandHandler_(command);
}

}  // namespace tessel
