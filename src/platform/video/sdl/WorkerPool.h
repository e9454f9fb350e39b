#pragma once
// A few threads for CPU work the drawing backend can do off the main thread:
// rasterising sprites, opening fonts and rendering labels. Jobs start in the
// order they were submitted, so a job may wait for an earlier one; each hands
// its result back through a future. Jobs touch only what they were given: the
// SDL_Renderer and its textures stay on the main thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace video {

class WorkerPool {
  public:
    // At least one thread.
    explicit WorkerPool(unsigned threads);
    // Waits for the jobs under way; jobs not started yet are dropped, and their
    // futures report a broken promise.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The number of threads for this machine: one per core, a few at most.
    static unsigned DefaultThreads();

    template <class Job>
    std::future<std::invoke_result_t<Job>> Submit(Job job) {
        using Result = std::invoke_result_t<Job>;
        // std::function needs a copyable callable; the task itself is move-only.
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }

  private:
    void Post(std::function<void()> job);
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace video
