// The key events of the program's own windows, taken before the focused control sees them and handed over as
// translated key messages. While it listens, the keyboard is grabbed for the editor where the window system
// allows it (X11), so keys the desktop would take reach the editor too.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "config/native_key_translation.h"

class QKeyEvent;

namespace tessel {

class KeyEventSource : public QObject {
    Q_OBJECT
public:
    // handler: a translated key message; returns true when the event is consumed (the control never sees it).
    using Handler = std::function<bool(const KeyMessage&)>;

    KeyEventSource(QWidget& window, Handler handler);
    ~KeyEventSource() override;

    // Starts or stops listening (and the keyboard grab with it).
    void SetListening(bool listening);
    bool IsListening() const { return listening_; }
    // Takes or gives back the keyboard grab as listening and the window's visibility require (the window was
    // shown or hidden).
    void RefreshGrab() { Grab(listening_ && window_.isVisible()); }
    // The time of the last input event the program saw (key or mouse button), in the key events' clock.
    uint64_t LastInputTime() const { return lastInputTime_; }

    // The native form of a key event: its native scan code, direction, repeat flag and timestamp.
    static NativeKeyEvent NativeFormOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Grab(bool grab);

    QWidget& window_;
    Handler handler_;
    bool listening_ = false;
    bool grabbed_ = false;
    // The last key event handled: a key event that no control accepts travels up to each parent in turn and
    // passes this filter each time; it is handled once.
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    uint64_t lastEventTime_ = 0;
    uint32_t lastScanCode_ = 0;
    bool lastConsumed_ = false;
    uint64_t lastInputTime_ = 0;
};

}  // namespace tessel
