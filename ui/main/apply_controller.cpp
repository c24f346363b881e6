/*
 * Keeps a window painting but closed to input while long work runs elsewhere. Start installs an
 * event filter on the whole application, starts the picture timer and launches the work; the
 * work's finish callback leads to OnWorkEnded, which stores the result and starts the closing
 * pause, and the end of that pause runs EndApply, which undoes what Start did. busy_ spans the
 * whole path, closing pause included, so Start refuses a second run until EndApply has cleared it.
 */
#include "ui/main/apply_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <utility>

#include "ui/framework/picture_file.h"

namespace tessel {

namespace {

// The user's input: what the window refuses while an Apply runs. Paint, timer, show and resize events pass.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
    }
}

std::string FramePath(const std::string& skinFolder, int frame) {
    return (std::filesystem::path(skinFolder) / ("jdt" + std::to_string(frame + 1) + ".bmp")).string();
}

}  // namespace

ApplyController::ApplyController(QWidget& window, QLabel& progress, std::string skinFolder, UserPrompt& windowPrompt,
                                 QObject* parent)
    : QObject(parent),
      window_(&window),
      progress_(&progress),
      skinFolder_(std::move(skinFolder)),
      windowPrompt_(windowPrompt) {
    progress.hide();
    animation_.setInterval(kFrameIntervalMs);
    connect(&animation_, &QTimer::timeout, this, &ApplyController::NextFrame);
    closingPause_.setSingleShot(true);
    closingPause_.setInterval(kClosingPauseMs);
    connect(&closingPause_, &QTimer::timeout, this, &ApplyController::EndApply);
}

// The application forgets a destroyed event filter by itself.
ApplyController::~ApplyController() = default;

bool ApplyController::Start(Launch launch) {
    if (busy_) return false;
    // Set before Started is emitted, so a slot that calls Start again is refused.
    busy_ = true;
    succeeded_ = false;
    emit Started();
    LoadFrames();
    ShowFrame(0);
    if (progress_) {
        progress_->show();
        progress_->raise();
    }
    animation_.start();
    QCoreApplication::instance()->installEventFilter(this);
    if (!launch) {
        OnWorkEnded(true, {});
        return true;
    }
    // A finish carries the number of its own run: one kept from run 3 and called during run 4 is
    // dropped, as is one called after the controller is gone.
    const unsigned run = ++run_;
    QPointer<ApplyController> self(this);
    launch([self, run](bool succeeded, const std::vector<std::string>& messages) {
        if (self != nullptr && self->busy_ && self->run_ == run) self->OnWorkEnded(succeeded, messages);
    });
    return true;
}

void ApplyController::WaitUntilIdle() {
    if (!busy_) return;
    QEventLoop loop;
    // EndApply runs inside this loop, so the wait ends only after it has also passed on the work's
    // messages.
    connect(this, &ApplyController::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ApplyController::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of every object in the application's main thread, so the cheap
    // tests come first; returning true stops the event there.
    return busy_ && IsUserInput(event->type()) && BelongsToWindow(watched);
}

bool ApplyController::BelongsToWindow(QObject* object) const {
    if (!window_) return false;
    // Widgets of other windows (a message box, a sub-dialog) keep their input; shortcuts are objects of the
    // window without being widgets.
    if (object->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(object);
        return widget == window_ || window_->isAncestorOf(widget);
    }
    for (QObject* o = object; o != nullptr; o = o->parent()) {
        if (o == window_) return true;
    }
    return false;
}

void ApplyController::LoadFrames() {
    if (framesLoaded_) return;
    // Set before loading, so pictures that failed are not tried again on later runs.
    framesLoaded_ = true;
    // A picture that cannot be loaded leaves its step blank; the display is cosmetic.
    for (int i = 0; i < kFrameCount; ++i) {
        const PictureResult picture = LoadPictureFile(FramePath(skinFolder_, i));
        if (picture.ok()) frames_[static_cast<std::size_t>(i)] = QPixmap::fromImage(picture.image);
    }
}

void ApplyController::ShowFrame(int frame) {
    frame_ = frame;
    if (progress_) progress_->setPixmap(frames_[static_cast<std::size_t>(frame_)]);
}

// Frame 9 is followed by 0; ten frames of 50 ms make a round of half a second.
void ApplyController::NextFrame() { ShowFrame((frame_ + 1) % kFrameCount); }

void ApplyController::OnWorkEnded(bool succeeded, const std::vector<std::string>& messages) {
    succeeded_ = succeeded;
    messages_ = messages;
    closingPause_.start();
}

void ApplyController::EndApply() {
    animation_.stop();
    if (progress_) progress_->hide();
    QCoreApplication::instance()->removeEventFilter(this);
    busy_ = false;
    // busy_ is already false and the messages move to a local variable, because a slot of Finished
    // may call Start, and that run's OnWorkEnded overwrites messages_.
    const std::vector<std::string> messages = std::exchange(messages_, {});
    emit Finished(succeeded_);
    for (const std::string& text : messages) windowPrompt_.ShowMessage(text);
}

}  // namespace tessel
