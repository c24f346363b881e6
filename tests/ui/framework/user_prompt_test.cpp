/*
 * Checks that a prompt called from a helper thread shows its box on the window thread and holds
 * the caller until the box is answered. BoxAnswerer plays the user and must exist before the
 * helper thread asks. The window thread meanwhile has to run its event loop through WaitUntil,
 * because the box and the timer that answers it both live there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/qt_helpers.h"
#include "ui/framework/gui_user_prompt.h"

namespace tessel {
namespace {

// The box runs its own event loop on the window thread; a timer looks for it there and answers it.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Stopped before answering, so one answerer answers one box even if the answer
                // lets further events run.
                timer_.stop();
                answer_(*box);
            }
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
    std::function<void(QMessageBox&)> answer_;
};

TEST(GuiUserPrompt, MessageFromAnotherThreadIsShownOnTheWindowThreadWithoutCaption) {
    GuiUserPrompt prompt;
    std::atomic<bool> returned{false};
    QString text, caption;
    bool callerWaited = false;
    BoxAnswerer answerer([&](QMessageBox& box) {
        text = box.text();
        caption = box.windowTitle();
        callerWaited = !returned.load();  // the caller waits until the user has dismissed it
        box.button(QMessageBox::Ok)->click();
    });
    std::thread presence([&] {
        prompt.ShowMessage("MAIN_DEFAULT_MATRIX_PROMPT text");
        returned = true;
    });
    // Joining straight away would block the thread that has to show the box, and neither side
    // could go on.
    EXPECT_TRUE(test::WaitUntil([&] { return returned.load(); }));
    presence.join();
    EXPECT_EQ(text, QStringLiteral("MAIN_DEFAULT_MATRIX_PROMPT text"));
    EXPECT_TRUE(caption.isEmpty());
    EXPECT_TRUE(callerWaited);
}

TEST(GuiUserPrompt, QuestionReturnsTheAnswerAndTheDefaultButtonIsTheOneAsked) {
    GuiUserPrompt prompt;
    // Both defaults are tried, so a prompt that ignored the argument would fail one of the rounds.
    for (bool defaultYes : {true, false}) {
        // -1 stands for "no answer yet", apart from 0 for no and 1 for yes.
        std::atomic<int> answer{-1};
        bool defaultAsAsked = false;
        BoxAnswerer answerer([&](QMessageBox& box) {
            defaultAsAsked = static_cast<QAbstractButton*>(box.defaultButton()) ==
                             box.button(defaultYes ? QMessageBox::Yes : QMessageBox::No);
            box.defaultButton()->click();
        });
        std::thread asker([&] { answer = prompt.AskYesNo("Apply the changes?", defaultYes) ? 1 : 0; });
        EXPECT_TRUE(test::WaitUntil([&] { return answer.load() != -1; }));
        asker.join();
        EXPECT_TRUE(defaultAsAsked);
        EXPECT_EQ(answer.load(), defaultYes ? 1 : 0);
    }
}

}  // namespace
}  // namespace tessel
