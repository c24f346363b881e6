// Apply's progress: while the keyboard model's worker saves and downloads (or restores), the window thread
// animates the progress picture and refuses the user's input to the window, so the window keeps painting however
// long the keyboard takes to answer.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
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

    // How the work ends: whether it did what it was asked, and the messages it has for the user. Called once, on
    // the window thread.
    using Finish = std::function<void(bool succeeded, const std::vector<std::string>& messages)>;
    // Starts the work (on the keyboard model's worker); it calls finish when it has ended.
    using Launch = std::function<void(Finish finish)>;

    // window: its input (and its child controls') is refused while an Apply runs. progress: the picture control,
    // hidden here and shown only while an Apply runs. skinFolder: the folder holding jdt1.bmp .. jdt10.bmp.
    // windowPrompt: shows, on the window thread, the messages the work gave.
    ApplyController(QWidget& window, QLabel& progress, std::string skinFolder, UserPrompt& windowPrompt,
                    QObject* parent = nullptr);
    // Work that ends after the controller is gone is not followed: Finished is not emitted then and its messages
    // are dropped.
    ~ApplyController() override;

    // Window thread. Shows the progress picture, animates it, refuses input to the window and launches the work;
    // when it has finished, the picture stays for the closing pause, is hidden, input is accepted again,
    // Finished(work's result) is emitted and the work's messages are shown. An empty launch (nothing pending)
    // does nothing: the picture shows for the closing pause and Finished(true) follows. While an Apply runs, Start
    // does nothing and returns false.
    bool Start(Launch launch);
    // From Start until Finished.
    bool Busy() const { return busy_; }
    // Window thread: runs the event loop until the running Apply has finished (Finished emitted); returns at once
    // when none runs. The exit sequence calls it before it frees the configuration the work holds locked.
    void WaitUntilIdle();


signals:
    // Emitted on the window thread when Start has begun an Apply.
    void Started();
    // Emitted on the window thread when an Apply started with Start has ended.
    void Finished(bool succeeded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadFrames();
    void ShowFrame(int frame);
    void NextFrame();
    void OnWorkEnded(bool succeeded, const std::vector<std::string>& messages);
    void EndApply();
    bool BelongsToWindow(QObject* object) const;

    QPointer<QWidget> window_;
    QPointer<QLabel> progress_;
    std::string skinFolder_;
    UserPrompt& windowPrompt_;
    std::vector<std::string> messages_;  // the work's, shown once it has ended
    std::array<QPixmap, kFrameCount> frames_;
    bool framesLoaded_ = false;
    int frame_ = 0;  // 0..9: the picture shown
    QTimer animation_;
    QTimer closingPause_;
    unsigned run_ = 0;  // counts the Applies: a finish belongs to the one it was given to
    bool busy_ = false;
    bool succeeded_ = false;
};

}  // namespace tessel
