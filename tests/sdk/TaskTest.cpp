/*
 * Checks how a task hands its end to a continuation on the main thread. Ending the task, from
 * whichever thread, only posts the continuation to a queue, and it runs when that queue is next
 * drained. The handle returned on attaching controls its life: once detached or destroyed, the
 * continuation must not run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/Task.h"

namespace {

using sdk::Continuation;
using sdk::TaskSource;
using sdk::TaskStatus;

TEST(SdkTask, AContinuationRunsOnceAtTheNextDrainWhenTheTaskEndsOnAnotherThread) {
    core::MainThreadQueue queue;
    TaskSource<int> source;
    std::vector<int> seen;
    const std::thread::id main = std::this_thread::get_id();
    Continuation handle =
        source.GetTask().ContinueWithOnMainThread(queue, [&](const sdk::Task<int>& task) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            seen.push_back(task.Result());
        });
    std::thread worker([&] {
        EXPECT_TRUE(source.SetResult(7));
        EXPECT_FALSE(source.SetCanceled());  // a task ends once
    });
    // After the join the task has certainly ended, so an empty list proves that the worker did not
    // run the continuation itself.
    worker.join();
    EXPECT_TRUE(seen.empty());
    queue.Drain();
    // The second drain would show a continuation left in the queue to run again.
    queue.Drain();
    EXPECT_EQ(seen, std::vector<int>{7});
}

TEST(SdkTask, AContinuationAttachedAfterTheEndStillWaitsForTheDrain) {
    core::MainThreadQueue queue;
    int runs = 0;
    TaskStatus status = TaskStatus::Running;
    Continuation handle =
        sdk::Task<>::Canceled().ContinueWithOnMainThread(queue, [&](const sdk::Task<>& task) {
            ++runs;
            status = task.Status();
        });
    EXPECT_EQ(runs, 0);
    queue.Drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(status, TaskStatus::Canceled);
}

TEST(SdkTask, ADetachedContinuationNeverRunsNorTouchesTheQueue) {
    int runs = 0;
    TaskSource<> source;
    {
        // Detached before the end: nothing is ever posted, so the queue may be gone.
        auto queue = std::make_unique<core::MainThreadQueue>();
        // The handle is declared after the queue, so it is destroyed first and detaches while the
        // queue still exists.
        Continuation handle =
            source.GetTask().ContinueWithOnMainThread(*queue, [&](const sdk::Task<>&) { ++runs; });
    }
    source.SetResult({});
    EXPECT_EQ(runs, 0);

    // Detached after the end but before the drain: posted, yet it does not run.
    core::MainThreadQueue queue;
    TaskSource<> late;
    Continuation handle =
        late.GetTask().ContinueWithOnMainThread(queue, [&](const sdk::Task<>&) { ++runs; });
    late.SetFaulted();
    handle.Detach();
    queue.Drain();
    EXPECT_EQ(runs, 0);
}

TEST(SdkTask, ReplacingAContinuationKeepsTheNewOneAttached) {
    core::MainThreadQueue queue;
    TaskSource<> source;
    int first = 0, second = 0;
    Continuation a =
        source.GetTask().ContinueWithOnMainThread(queue, [&](const sdk::Task<>&) { ++first; });
    // A task keeps one continuation, so attaching this one drops the first.
    Continuation b =
        source.GetTask().ContinueWithOnMainThread(queue, [&](const sdk::Task<>&) { ++second; });
    a.Detach();  // the old handle must not take the new continuation with it
    source.SetResult({});
    queue.Drain();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
