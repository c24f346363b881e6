// The focused window as the desktop's own scripts report it: the interface org.tessel.Tessel1.Windows of the
// keyboard's object (/org/tessel/Tessel1), which the program's KWin script and GNOME Shell extension call. A
// report is accepted only while the watcher that uses it is the active one, and only with arguments of bounded
// length; the switcher's settle delay keeps rapid reports from switching faster than the rules allow.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstddef>
#include <functional>
#include <string>

#include "rules/window_identity.h"

namespace tessel {

inline constexpr const char* kWindowsInterface = "org.tessel.Tessel1.Windows";
// Longest app id and title a report may carry, in bytes of UTF-8: an app id longer than a rule can hold cannot
// match one, and a title beyond this is no real window's.
inline constexpr std::size_t kMaxReportedAppId = 256;
inline constexpr std::size_t kMaxReportedTitle = 1024;

class WindowReportBus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessel.Tessel1.Windows")
    Q_PROPERTY(QString AcceptedWatcher READ AcceptedWatcher)

public:
    using Receiver = std::function<void(const WindowIdentity&)>;

    // Made as a child of served, the object KeyboardBus::Offer registers at kBusPath; served with it whether
    // made before or after Offer.
    WindowReportBus(QObject& served, QDBusConnection connection);

    // The watcher whose script may report now ("kwin", "gnome"; empty: none), and where its reports go.
    void Accept(const std::string& watcher, Receiver receiver);

    QString AcceptedWatcher() const { return accepted_; }

public slots:
    // The window now active: its application id and title (both empty when no window is active).
    // (The argument names are the ones the bus shows.)
    void ReportActiveWindow(const QString& app_id, const QString& title, const QDBusMessage& message);

private:
    void Refuse(const QDBusMessage& message, const QString& error, const QString& text);

    QDBusConnection connection_;
    QString accepted_;
    Receiver receiver_;
};

}  // namespace tessel
