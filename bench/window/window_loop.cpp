/*
 * Both waits run a nested event loop, so the thread's other timers and slots can run before the
 * call returns.
 */
#include "bench/window/window_loop.h"

#include <QEventLoop>
#include <QTimer>

namespace tessel::bench {

bool ServeWindowUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) return true;
    const auto end = std::chrono::steady_clock::now() + limit;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kConditionPoll);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || std::chrono::steady_clock::now() > end) loop.quit();
    });
    poll.start();
    loop.exec();
    // Asked once more, so a condition met just as the limit passes still counts.
    return done();
}

void ServeWindowFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace tessel::bench
