#include "ui/main/main_window_events.h"

#include <chrono>
#include <thread>

#include "ui/framework/private_messages.h"
#include "ui/main/tessel_dlg.h"

namespace tessel {

namespace {
// The presence logic checks this often whether the tray icon exists yet: only while the program starts, and a
// keyboard found at start is read no later than this after the program is ready in the tray.
constexpr std::chrono::milliseconds kTrayReadyPoll{10};
}  // namespace

void MainWindowEvents::GKeyBankChanged(bool) {
    if (Closing()) return;
    window_.SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::Led), kTagLed, 0);
}

void MainWindowEvents::LightingChangedOnKeyboard() {
    if (Closing()) return;
    QMetaObject::invokeMethod(
        &window_, [w = &window_] { w->StartLightingRereadTimer(); }, Qt::QueuedConnection);
}

void MainWindowEvents::ShowTransferIcon(bool transferring) {
    if (Closing()) return;
    window_.SetTrayState(transferring ? 1 : 0, 0);
}

void MainWindowEvents::RefreshFromKeyboard() {
    if (Closing()) return;
    window_.SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::Prof), kTagProf, 0);
}

void MainWindowEvents::KeyboardRemoved() {
    if (Closing()) return;
    window_.SendPrivateMessage(static_cast<uint32_t>(PrivateMessage::KeyboardRemoved), 0, 0);
}

void MainWindowEvents::HideMainWindow() {
    if (Closing()) return;
    QMetaObject::invokeMethod(
        &window_, [w = &window_] { w->hide(); }, Qt::QueuedConnection);
}

void MainWindowEvents::WaitUntilTrayReady() {
    while (!Closing() && !window_.IsTrayReady()) std::this_thread::sleep_for(kTrayReadyPoll);
}

void MainWindowEvents::SetTrayBaseIcon(int icon) {
    if (Closing()) return;
    window_.SetTrayState(0, icon);
}

void MainWindowEvents::PostOpen() {
    if (Closing()) return;
    window_.PostPrivateMessage(static_cast<uint32_t>(PrivateMessage::Open), kTagOpen, 0);
}

}  // namespace tessel
