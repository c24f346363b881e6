// The keyboard model's worker: requests run one at a time in the order posted, on one thread that is not the
// poster's, and a request of a kind gives way to a later one of the same kind until it starts.
#include "service/keyboard_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace tessel {
namespace {

TEST(KeyboardWorker, RunsRequestsInOrderOnItsOwnThreadOneAtATime) {
    KeyboardWorker worker;
    std::mutex mutex;
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false}, onPoster{false};
    const auto poster = std::this_thread::get_id();
    for (int i = 0; i < 50; ++i) {
        worker.Post([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (std::this_thread::get_id() == poster) onPoster = true;
            {
                std::lock_guard lock(mutex);
                ran.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    worker.WaitUntilIdle();
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onPoster);
    EXPECT_EQ(worker.Outstanding(), 0u);
}

TEST(KeyboardWorker, ALaterRequestOfAKindReplacesOneNotStartedInItsPlace) {
    KeyboardWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::vector<std::string> ran;  // written on the worker only, read after WaitUntilIdle
    int replaced = 0;
    worker.Post([&] {
        started.set_value();
        released.wait();
        ran.push_back("running brightness");
    }, "brightness");
    started.get_future().wait();
    // The running request of the kind is not replaced: the next one queues behind it.
    worker.Post([&] { ran.push_back("brightness 1"); }, "brightness", [&] { ++replaced; });
    worker.Post([&] { ran.push_back("effect"); });
    worker.Post([&] { ran.push_back("brightness 2"); }, "brightness", [&] { ++replaced; });
    worker.Post([&] { ran.push_back("brightness 3"); }, "brightness", [&] { ++replaced; });
    EXPECT_EQ(replaced, 2) << "each replaced request's caller is told at once";
    EXPECT_EQ(worker.Queued(), 2u);
    release.set_value();
    worker.WaitUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"running brightness", "brightness 3", "effect"}));
}

TEST(KeyboardWorker, EndingLetsTheRunningRequestFinishAndDropsTheRest) {
    std::atomic<int> ran{0};
    std::promise<void> started;
    {
        KeyboardWorker worker;
        worker.Post([&] {
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++ran;
        });
        for (int i = 0; i < 10; ++i) worker.Post([&] { ++ran; });
        started.get_future().wait();
    }
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace tessel
