// The thread the console's requests wait on: jobs in the order given, one at a time, off the
// caller's thread; answers back through the post function, in order, none after Stop.

#include "link/LinkWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The user-interface thread's queue of posted work, run by the test when it chooses.
struct PostedQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    void Post(std::function<void()> f) {
        std::lock_guard lock(mutex);
        waiting.push_back(std::move(f));
    }
    // Runs what has been posted until want answers have run or two seconds pass.
    void RunUntil(const std::function<bool()>& want) {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (!want() && std::chrono::steady_clock::now() < end) {
            std::function<void()> f;
            {
                std::lock_guard lock(mutex);
                if (!waiting.empty()) {
                    f = std::move(waiting.front());
                    waiting.pop_front();
                }
            }
            if (f)
                f();
            else
                std::this_thread::sleep_for(1ms);
        }
    }
    std::size_t Size() {
        std::lock_guard lock(mutex);
        return waiting.size();
    }
};

TEST(LinkWorker, JobsRunInOrderOneAtATimeOffTheCallersThreadAndAnswerInOrder) {
    PostedQueue ui;
    CLinkWorker worker([&](std::function<void()> f) { ui.Post(std::move(f)); });
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> running{0}, mostAtOnce{0};
    std::atomic<bool> onCaller{false};
    std::vector<int> ran, answered;
    std::mutex ranLock;
    for (int i = 0; i < 6; ++i)
        worker.Run(
            [&, i]() -> std::optional<bool> {
                mostAtOnce = std::max(mostAtOnce.load(), ++running);
                onCaller = onCaller || std::this_thread::get_id() == caller;
                std::this_thread::sleep_for(2ms);
                {
                    std::lock_guard lock(ranLock);
                    ran.push_back(i);
                }
                --running;
                if (i == 3)
                    return std::nullopt; // made no request: answers nothing
                return i % 2 == 0;
            },
            [&, i](bool accepted) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(accepted, i % 2 == 0) << i;
                answered.push_back(i);
            });
    EXPECT_FALSE(worker.Idle());
    ui.RunUntil([&] { return answered.size() == 5 && worker.Idle(); });
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_FALSE(onCaller.load());
    EXPECT_TRUE(worker.Idle());
}

TEST(LinkWorker, DropForgetsWhatHasNotBegunAndStopLetsNoAnswerRun) {
    PostedQueue ui;
    CLinkWorker worker([&](std::function<void()> f) { ui.Post(std::move(f)); });
    std::atomic<bool> release{false}, began{false};
    std::atomic<int> ran{0};
    int answers = 0;
    worker.Run(
        [&]() -> std::optional<bool> {
            began = true;
            while (!release)
                std::this_thread::sleep_for(1ms);
            ++ran;
            return true;
        },
        [&](bool) { ++answers; });
    for (int i = 0; i < 3; ++i)
        worker.Run(
            [&]() -> std::optional<bool> {
                ++ran;
                return true;
            },
            [&](bool) { ++answers; });
    while (!began)
        std::this_thread::sleep_for(1ms);
    worker.Drop();
    release = true;
    ui.RunUntil([&] { return answers == 1 && worker.Idle(); });
    EXPECT_EQ(ran.load(), 1) << "a dropped job ran";
    EXPECT_EQ(answers, 1) << "the job running when Drop came still answers";

    // An answer already posted when Stop comes is not run.
    worker.Run([] { return std::optional<bool>(true); }, [&](bool) { ++answers; });
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (ui.Size() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(ui.Size(), 1u);
    worker.Stop();
    worker.Run([&] { return std::optional<bool>(++ran > 0); }, [&](bool) { ++answers; });
    ui.RunUntil([&] { return ui.Size() == 0; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(ran.load(), 1) << "a job ran after Stop";
}

} // namespace
