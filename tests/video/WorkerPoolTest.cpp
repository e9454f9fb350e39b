#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "platform/video/sdl/WorkerPool.h"

namespace video {
namespace {

TEST(WorkerPool, EveryJobHandsBackItsOwnResult) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        WorkerPool pool(threads);
        std::vector<std::future<int>> results;
        for (int i = 0; i < 50; ++i) results.push_back(pool.Submit([i] { return i * i; }));
        for (int i = 0; i < 50; ++i) EXPECT_EQ(results[static_cast<size_t>(i)].get(), i * i);
    }
}

// A job may wait for one submitted before it (the text warm-up waits for the
// fonts): that only holds if jobs start in the order they were submitted.
TEST(WorkerPool, JobsStartInTheOrderSubmitted) {
    WorkerPool pool(1);
    std::vector<int> order;  // only the pool's one thread writes it
    std::vector<std::future<void>> done;
    for (int i = 0; i < 20; ++i) done.push_back(pool.Submit([&order, i] { order.push_back(i); }));
    for (auto& d : done) d.get();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
}

TEST(WorkerPool, AJobCanWaitForAnEarlierOne) {
    WorkerPool pool(1);
    std::promise<int> gate;
    std::future<int> first =
        pool.Submit([opened = gate.get_future().share()] { return opened.get() + 1; });
    std::future<int> second =
        pool.Submit([first = std::move(first)]() mutable { return first.get() * 10; });
    gate.set_value(4);
    EXPECT_EQ(second.get(), 50);
}

}  // namespace
}  // namespace video
