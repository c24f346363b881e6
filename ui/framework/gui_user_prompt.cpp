/*
 * Shows message boxes on the thread this object lives in; calls from other threads are queued
 * there and block until the box is closed.
 */
#include "ui/framework/gui_user_prompt.h"

#include <QMessageBox>
#include <QThread>
#include <atomic>

namespace tessel {

template <typename Fn>
void GuiUserPrompt::RunOnWindowThread(Fn&& fn) {
    if (QThread::currentThread() == thread()) {
        // Called directly, because a blocking queued call to the own thread would deadlock.
        fn();
    } else {
        QMetaObject::invokeMethod(this, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
    }
}

void GuiUserPrompt::ShowMessage(const std::string& text) {
    // Capturing by reference is sound because the caller waits until the box has closed.
    RunOnWindowThread([&text] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
    });
}

bool GuiUserPrompt::AskYesNo(const std::string& text, bool defaultYes) {
    // An atomic carries the answer back: the wait inside Qt is not visible to the thread checker.
    std::atomic<bool> yes{false};
    RunOnWindowThread([&] {
        QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
        // Dismissing the box with Escape counts as No.
        yes.store(box.exec() == QMessageBox::Yes);
    });
    return yes.load();
}

}  // namespace tessel
