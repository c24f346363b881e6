// Apply's progress display: the animation, input refused while busy, the result, the work's messages, and a
// window thread that keeps running during an Apply that the keyboard model carries out against a keyboard that
// answers slowly.
#include "ui/main/apply_controller.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "config/image_file.h"
#include "device/command_set.h"
#include "profiles/profile_cache.h"
#include "service/keyboard_model.h"
#include "tests/support/fakes.h"
#include "tests/support/qt_helpers.h"
#include "tests/support/sim_link.h"
#include "tests/support/temp_folder.h"

namespace tessel {
namespace {

// Picture n (0..9) of the animation is a solid square whose red level tells n.
QColor FrameColour(int frame) { return QColor(20 * (frame + 1), 0, 0); }

// Reverses FrameColour: picture 3 has red 80, and 80 / 20 - 1 is 3 again. A label without a
// picture gives -1, which no real frame does.
int ShownFrame(const QLabel& label) {
    const QImage image = label.pixmap().toImage();
    if (image.isNull()) return -1;
    return qRed(image.pixel(0, 0)) / 20 - 1;
}

// Records each message with the thread it was shown on and how many Finished signals had come by then.
class ThreadRecordingPrompt : public UserPrompt {
public:
    explicit ThreadRecordingPrompt(const QSignalSpy* finished = nullptr) : finished_(finished) {}
    void ShowMessage(const std::string& text) override {
        shown.push_back({text, QThread::currentThread(), finished_ ? static_cast<int>(finished_->count()) : -1});
    }
    bool AskYesNo(const std::string&, bool defaultYes) override { return defaultYes; }
    // Attached late because the spy needs the controller and the controller needs this prompt.
    // Until then messages are recorded with -1.
    void Watch(const QSignalSpy& finished) { finished_ = &finished; }

    struct Shown {
        std::string text;
        QThread* thread;
        int finishedBefore;
    };
    std::vector<Shown> shown;

private:
    const QSignalSpy* finished_;
};

// Work launched on a thread of its own, as the keyboard model's worker runs it: its result and messages come back
// to the window thread when it has returned. The threads are joined when the test ends.
struct Workers {
    std::vector<std::thread> threads;
    // Joining waits for work still running, so gated work must be let go before this runs.
    ~Workers() {
        for (std::thread& t : threads) t.join();
    }
    ApplyController::Launch OnThread(std::function<bool()> work, std::vector<std::string> messages = {}) {
        // No work gives an empty Launch, which is how a test tells the controller that nothing is
        // pending.
        if (!work) return {};
        return [this, work, messages](ApplyController::Finish finish) {
            threads.emplace_back([work, messages, finish] {
                const bool result = work();
                // Posted to the application object, not to the controller, so the call is still
                // delivered when the controller has been destroyed. Being queued, it runs only
                // once the window thread handles events.
                QMetaObject::invokeMethod(
                    qApp, [finish, result, messages] { finish(result, messages); }, Qt::QueuedConnection);
            });
        };
    }
};

// Work that runs until the test lets it end.
struct Gate {
    // Atomic because the test's thread sets it while the worker thread keeps reading it.
    std::atomic<bool> open{false};
    std::function<bool()> Work(bool result) {
        return [this, result] {
            while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return result;
        };
    }
};

struct ControllerFixture {
    test::TempFolder folder;
    QWidget window;
    QLabel* progress = new QLabel(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Apply"), &window);
    QLineEdit* edit = new QLineEdit(&window);
    ThreadRecordingPrompt prompt;
    Workers workers;
    Gate gate;
    // Declared after the window and the prompt, so it is destroyed before the objects it was given
    // references to. The label belongs to the window and goes with it.
    std::unique_ptr<ApplyController> controller;
    std::unique_ptr<QSignalSpy> finished;

    ControllerFixture() {
        for (int i = 0; i < ApplyController::kFrameCount; ++i) {
            // File names count from 1 and frames from 0: jdt1.bmp holds frame 0 and jdt10.bmp
            // frame 9. They are written before the controller is created with their folder.
            test::SaveImage(folder, "Skins/jdt" + std::to_string(i + 1) + ".bmp", test::Solid(8, 8, FrameColour(i)));
        }
        window.resize(300, 120);
        progress->setGeometry(10, 10, 8, 8);
        button->setGeometry(30, 10, 80, 30);
        edit->setGeometry(30, 50, 120, 30);
        window.show();
        // An ASSERT cannot be used in a constructor, as it returns a value-less result from the
        // function; a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        controller = std::make_unique<ApplyController>(window, *progress, folder.File("Skins"), prompt);
        finished = std::make_unique<QSignalSpy>(controller.get(), &ApplyController::Finished);
        prompt.Watch(*finished);
    }
    // Runs before the members are destroyed. A test that leaves early on a failed ASSERT would
    // otherwise hang when Workers joins a thread still waiting at the gate.
    ~ControllerFixture() { gate.open = true; }
    ApplyController::Launch Gated(bool result) { return workers.OnThread(gate.Work(result)); }

    bool WaitForFinished() {
        return test::WaitUntil([this] { return finished->count() > 0; });
    }
};

TEST(ApplyController, AnimatesTheTenPicturesInTurnWhileTheWorkRuns) {
    ControllerFixture f;
    EXPECT_FALSE(f.progress->isVisible()) << "hidden until an Apply runs";
    ASSERT_TRUE(f.controller->Start(f.Gated(true)));
    EXPECT_TRUE(f.progress->isVisible());

    std::vector<int> seen{ShownFrame(*f.progress)};
    // Notes a frame only when it differs from the last one noted, since the label is looked at
    // more often than it changes. Twelve entries cover all ten pictures and the step from 9 back
    // to 0. A timeout needs no check of its own: the list would be too short for the comparison.
    test::WaitUntil([&] {
        const int frame = ShownFrame(*f.progress);
        if (frame != seen.back()) seen.push_back(frame);
        return seen.size() >= 12;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));

    f.gate.open = true;
    ASSERT_TRUE(f.WaitForFinished());
    EXPECT_FALSE(f.progress->isVisible());
}

TEST(ApplyController, RefusesInputToTheWindowWhileBusyAndAcceptsItAfter) {
    ControllerFixture f;
    QSignalSpy clicked(f.button, &QPushButton::clicked);
    QPushButton otherWindow(QStringLiteral("A message box's button"));
    otherWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
    QSignalSpy otherClicked(&otherWindow, &QPushButton::clicked);

    ASSERT_TRUE(f.controller->Start(f.Gated(true)));
    QTest::mouseClick(f.button, Qt::LeftButton);
    QTest::keyClicks(f.edit, QStringLiteral("ab"));
    QTest::mouseClick(&otherWindow, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(f.edit->text(), QString());
    EXPECT_EQ(otherClicked.count(), 1) << "other windows keep their input";
    EXPECT_TRUE(f.controller->Busy());
    // False means refused, not queued: the controller is idle once the first Apply has finished.
    EXPECT_FALSE(f.controller->Start(f.Gated(true))) << "a second Apply waits for the first";

    f.gate.open = true;
    ASSERT_TRUE(f.WaitForFinished());
    EXPECT_FALSE(f.controller->Busy());
    // The same input is repeated on purpose. One click and a single "ab" show that the earlier
    // input was dropped and not held back for delivery after the Apply.
    QTest::mouseClick(f.button, Qt::LeftButton);
    QTest::keyClicks(f.edit, QStringLiteral("ab"));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(f.edit->text(), QStringLiteral("ab"));
}

TEST(ApplyController, FinishedCarriesTheResultAfterTheClosingPause) {
    struct Case {
        const char* name;
        bool hasWork;
        bool result;
    };
    const Case cases[] = {
        {"work that fails", true, false},
        {"work that succeeds", true, true},
        {"nothing pending", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        std::atomic<int> calls{0};
        // Stays empty for "nothing pending". Start still accepts that and goes through the same
        // pause, ending with a true result.
        std::function<bool()> work;
        if (c.hasWork) {
            work = [&calls, result = c.result] {
                ++calls;
                return result;
            };
        }
        ASSERT_TRUE(f.controller->Start(f.workers.OnThread(work)));
        // No events have been handled since Start, so this holds however fast the work was, and it
        // shows that Finished is not emitted from within Start.
        EXPECT_EQ(f.finished->count(), 0) << "the picture shows for the closing pause first";
        EXPECT_TRUE(f.progress->isVisible());
        ASSERT_TRUE(f.WaitForFinished());
        EXPECT_EQ(f.finished->takeFirst().at(0).toBool(), c.result);
        EXPECT_EQ(calls.load(), c.hasWork ? 1 : 0);
        EXPECT_FALSE(f.progress->isVisible());
        EXPECT_FALSE(f.controller->Busy());
    }
}

TEST(ApplyController, TheWorksMessagesAreShownOnTheWindowThreadOnceItHasFinished) {
    ControllerFixture f;
    ASSERT_TRUE(f.controller->Start(
        f.workers.OnThread([] { return false; }, {"The macros do not fit.", "Macro names were left out."})));
    // Returns only after the messages too have been shown, so the checks below need no further
    // waiting.
    f.controller->WaitUntilIdle();
    EXPECT_FALSE(f.controller->Busy());
    ASSERT_EQ(f.finished->count(), 1);
    ASSERT_EQ(f.prompt.shown.size(), 2u);
    EXPECT_EQ(f.prompt.shown[0].text, "The macros do not fit.");
    EXPECT_EQ(f.prompt.shown[1].text, "Macro names were left out.");
    for (const auto& shown : f.prompt.shown) {
        EXPECT_EQ(shown.thread, QThread::currentThread());
        // Finished comes before the first message. In the other order this would be 0, and whoever
        // listens for Finished would have to wait until the user had dismissed the boxes.
        EXPECT_EQ(shown.finishedBefore, 1);
    }
}

// The window may go while the model still works for it: the work's end finds nothing to follow and shows nothing.
TEST(ApplyController, WorkThatEndsAfterTheControllerIsGoneIsNotFollowed) {
    ControllerFixture f;
    ASSERT_TRUE(f.controller->Start(f.workers.OnThread([] { return true; }, {"Applied."})));
    f.finished.reset();
    // The work's end cannot have been delivered yet, as no events were handled since Start. The
    // worker still holds its Finish, which must therefore stay callable without the controller.
    f.controller.reset();
    QTest::qWait(50);  // the work's end arrives
    EXPECT_TRUE(f.prompt.shown.empty());
}

// An Apply, carried out by the keyboard model, against a keyboard that takes 10 ms for each reply and leaves two
// requests unanswered: the window thread's event loop keeps running, measured by the largest gap between the ticks
// of a 10 ms timer.
TEST(ApplyController, TheWindowThreadKeepsRunningDuringAnApplyAgainstASlowKeyboard) {
    ControllerFixture f;
    test::SimLink sim = test::MakeSimLink();
    AppContext app;
    app.macroCapacity = sim::kDefaultMacroCapacityUnits * kMacroCapacityUnit;
    DefaultMatrixStore matrix;
    // Read before the faults are set, so that neither the delay nor the dropped replies are spent
    // on this step instead of on the Apply.
    ASSERT_TRUE(RefreshDefaultMatrix(*sim.link, matrix));  // read on arrival
    {
        std::lock_guard lock(sim.keyboard.Lock());
        sim.keyboard.Faults().latency = std::chrono::milliseconds(10);
        sim.keyboard.Faults().dropReplies = 2;  // each costs the transport's reply wait
    }
    test::TableTexts texts = test::ConfigTexts();
    ConfigSets sets;
    CreateDefaultImage(sets);
    // Changes one key record in the image just created, so that the Apply has an edit to carry
    // out.
    sets.WorkingConfig.image->Record(0, 0x1E) = KeyRecord{KindKey, 0, 0x30, 0, 0};
    const std::filesystem::path cache = GetProfileCachePath(f.folder.Path(), 0);
    ASSERT_EQ(CreateImageFile(cache), 1);
    const UserColourFiles files{f.folder.Path(), f.folder.Path() / "wskb.ini", f.folder.Path() / "UserDengColor_",
                                f.folder.Path() / "none"};
    // The model is given the addresses of the objects above. Declared after them, it is destroyed
    // first and does not outlive what it points to.
    KeyboardModel model(KeyboardModelServices{sim.link.get(), &app, &sets, &matrix, &texts, files, {}, {}, {}});

    QElapsedTimer sinceLastTick;
    qint64 largestGapMs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    // restart() returns the time since the previous tick and begins the next measurement. If the
    // window thread is blocked, the next tick comes late and the whole delay is counted as one
    // gap.
    QObject::connect(&ticks, &QTimer::timeout, [&] { largestGapMs = std::max(largestGapMs, sinceLastTick.restart()); });
    std::atomic<qint64> workMs{0};
    sinceLastTick.start();
    ticks.start(10);
    QElapsedTimer workTime;
    workTime.start();
    // No Workers thread is used here: the Launch only hands the job to the model, whose callback
    // notes the time taken and passes the outcome on to finish.
    ASSERT_TRUE(f.controller->Start([&model, &workMs, &workTime](ApplyController::Finish finish) {
        model.Apply([&workMs, &workTime, finish](const KeyboardModel::WorkOutcome& outcome) {
            workMs = workTime.elapsed();
            finish(outcome.succeeded, outcome.messages);
        });
    }));
    ASSERT_TRUE(test::WaitUntil([&] { return f.finished->count() > 0; }, 10000));
    ticks.stop();

    EXPECT_TRUE(f.finished->at(0).at(0).toBool());
    // Without this, an Apply that ended at once would pass the gap check below and prove nothing.
    EXPECT_GT(workMs.load(), 200) << "the keyboard was meant to keep the Apply busy for a while";
    // Ticks are due every 10 ms, so 50 leaves room for ordinary scheduling delays of a few ticks.
    EXPECT_LT(largestGapMs, 50);
}

}  // namespace
}  // namespace tessel
