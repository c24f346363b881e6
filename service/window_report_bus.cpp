/*
 * Hands a desktop script's report of the focused window to the receiver set by Accept, or refuses
 * it with a named error. Until Accept has been given a watcher name and a receiver, reports are
 * refused. An accepted report runs the receiver inside the slot, and Qt then sends the empty
 * reply, since only Refuse marks a call for a later one.
 */
#include "service/window_report_bus.h"

namespace tessel {

WindowReportBus::WindowReportBus(QObject& served, QDBusConnection connection)
    : QDBusAbstractAdaptor(&served), connection_(std::move(connection)) {}

void WindowReportBus::Refuse(const QDBusMessage& message, const QString& error, const QString& text) {
    message.setDelayedReply(true);
    connection_.send(message.createErrorReply(error, text));
}

void WindowReportBus::Accept(const std::string& watcher, Receiver receiver) {
    accepted_ = QString::fromStdString(watcher);
    // An empty name drops the receiver even if one is passed.
    receiver_ = watcher.empty() ? Receiver{} : std::move(receiver);
}

void WindowReportBus::ReportActiveWindow(const QString& appId, const QString& title, const QDBusMessage& message) {
    if (accepted_.isEmpty() || !receiver_) {
        Refuse(message, QStringLiteral("org.tessel.Tessel1.Error.NotActiveWatcher"),
               QStringLiteral("No desktop script reports windows to this program now; its watcher is another."));
        return;
    }
    // The limits count UTF-8 bytes, not characters: "é" takes two.
    const QByteArray app = appId.toUtf8();
    const QByteArray text = title.toUtf8();
    if (static_cast<std::size_t>(app.size()) > kMaxReportedAppId ||
        static_cast<std::size_t>(text.size()) > kMaxReportedTitle) {
        Refuse(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
               QStringLiteral("The app id may hold at most %1 bytes and the title %2.")
                   .arg(kMaxReportedAppId)
                   .arg(kMaxReportedTitle));
        return;
    }
    WindowIdentity window;
    window.appClass = app.toStdString();
    window.title = text.toStdString();
    receiver_(window);
}

}  // namespace tessel
