/*
 * Filters the events of the whole application and turns key events into messages for one handler.
 * Mouse button and key times are noted whether or not it listens; the rest happens only while
 * listening is on. Each accepted key event is translated once, and the handler's answer becomes
 * the filter's answer, so a consumed key goes no further. The keyboard grab follows listening and
 * the window's visibility.
 */
#include "ui/editors/key_event_source.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tessel {

namespace {

// The window systems on which a widget can take the whole keyboard.
bool KeyboardGrabSupported() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

KeyEventSource::KeyEventSource(QWidget& window, Handler handler)
    : QObject(&window), window_(window), handler_(std::move(handler)) {
    // Mouse clicks are watched all the time, so a recording started by a click measures from the click.
    qApp->installEventFilter(this);
}

KeyEventSource::~KeyEventSource() {
    Grab(false);
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void KeyEventSource::SetListening(bool listening) {
    if (listening == listening_) return;
    listening_ = listening;
    // Forgets the last event, so the first key after a switch is not mistaken for a repeat of an
    // old one.
    lastEvent_ = nullptr;
    Grab(listening && window_.isVisible());
}

void KeyEventSource::Grab(bool grab) {
    // Where grabbing is unsupported, grabbed_ stays false, so eventFilter keeps its own-window
    // test there.
    if (grab == grabbed_ || !KeyboardGrabSupported()) return;
    grabbed_ = grab;
    if (grab)
        window_.grabKeyboard();
    else
        window_.releaseKeyboard();
}

NativeKeyEvent KeyEventSource::NativeFormOf(const QKeyEvent& event) {
    NativeKeyEvent native;
    native.nativeScanCode = event.nativeScanCode();
    native.release = event.type() == QEvent::KeyRelease;
    native.autoRepeat = event.isAutoRepeat();
    native.timestamp = event.timestamp();
    return native;
}

bool KeyEventSource::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        lastInputTime_ = static_cast<const QMouseEvent*>(event)->timestamp();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    lastInputTime_ = key->timestamp();
    if (!listening_) return false;
    // Only the editor's own windows: another window of the program keeps its keys.
    const auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || (target->window() != &window_ && !grabbed_)) return false;
    // The address alone proves nothing, since a later event can reuse it; type, time and scan code
    // must match too.
    if (event == lastEvent_ && type == lastType_ && key->timestamp() == lastEventTime_ &&
        key->nativeScanCode() == lastScanCode_)
        return lastConsumed_;
    lastEvent_ = event;
    lastType_ = type;
    lastEventTime_ = key->timestamp();
    lastScanCode_ = key->nativeScanCode();
    // Cleared before translation, so an event without a message also answers false when it comes
    // by again.
    lastConsumed_ = false;
    const std::optional<KeyMessage> message = TranslateNativeKeyEvent(NativeFormOf(*key));
    if (!message) return false;
    lastConsumed_ = handler_(*message);
    return lastConsumed_;
}

}  // namespace tessel
