// Apply's progress and the thread it runs on: the save and the download run on a worker thread while the window
// thread animates the progress picture and refuses the user's input to the window, so the window keeps
// painting however long the keyboard takes to answer.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/user_prompt.h"

class QLabel;
class QWidget;

namespace tessel {

class ApplyController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameCount = 10;       // jdt1.bmp .. jdt10.bmp
    static constexpr int kFrameIntervalMs = 50;  // one picture per tick
    static constexpr int kClosingPauseMs = 100;  // the picture stays this long after the work has ended

    // window: its input (and its child controls') is refused while an Apply runs. progress: the picture control,
    // hidden here and shown only while an Apply runs. skinFolder: the folder holding jdt1.bmp .. jdt10.bmp.
    // windowPrompt: shows, on the window thread, the messages the work gave through WorkPrompt().
    ApplyController(QWidget& window, QLabel& progress, std::string skinFolder, UserPrompt& windowPrompt,
                    QObject* parent = nullptr);
    // Waits for a worker that still runs. Finished is not emitted then and the work's messages are dropped.
    ~ApplyController() override;

    // Window thread. Shows the progress picture, animates it, refuses input to the window and runs work on a
    // worker thread; when it has returned, the picture stays for the closing pause, is hidden, input is accepted
    // again, Finished(work's result) is emitted and the work's messages are shown. An empty work (nothing pending)
    // runs nothing: the picture shows for the closing pause and Finished(true) follows. While an Apply runs, Start
    // does nothing and returns false.
    bool Start(std::function<bool()> work);
    // From Start until Finished.
    bool Busy() const { return busy_; }
    // Window thread: runs the event loop until the running Apply has finished (Finished emitted); returns at once
    // when none runs. The exit sequence calls it before it frees the configuration the work holds locked.
    void WaitUntilIdle();

    // The prompt to give the work. A message waits until the work has ended and is then shown by the window's
    // prompt on the window thread, so the worker never waits for the window thread (which may itself be waiting
    // for a lock the worker holds). A question cannot wait: it goes to the window's prompt at once, which must
    // then be callable from the worker thread.
    UserPrompt& WorkPrompt() { return workPrompt_; }

signals:
    // Emitted on the window thread when Start has begun an Apply.
    void Started();
    // Emitted on the window thread when an Apply started with Start has ended.
    void Finished(bool succeeded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Collects the work's messages for the window thread.
    class DeferredPrompt : public UserPrompt {
    public:
        explicit DeferredPrompt(UserPrompt& windowPrompt) : windowPrompt_(windowPrompt) {}
        void ShowMessage(const std::string& text) override;
        bool AskYesNo(const std::string& text, bool defaultYes) override;
        std::vector<std::string> Take();

    private:
        UserPrompt& windowPrompt_;
        std::mutex mutex_;
        std::vector<std::string> messages_;
    };

    void LoadFrames();
    void ShowFrame(int frame);
    void NextFrame();
    void OnWorkEnded(bool succeeded);
    void EndApply();
    bool BelongsToWindow(QObject* object) const;

    QPointer<QWidget> window_;
    QPointer<QLabel> progress_;
    std::string skinFolder_;
    UserPrompt& windowPrompt_;
    DeferredPrompt workPrompt_;
    std::array<QPixmap, kFrameCount> frames_;
    bool framesLoaded_ = false;
    int frame_ = 0;  // 0..9: the picture shown
    QTimer animation_;
    QTimer closingPause_;
    std::thread worker_;
    bool busy_ = false;
    bool succeeded_ = false;
};

}  // namespace tessel
