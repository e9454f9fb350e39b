#include "platform/video/sdl/WorkerPool.h"

#include <SDL.h>

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace video {

WorkerPool::WorkerPool(unsigned threads) {
    threads = std::max(threads, 1u);
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

unsigned WorkerPool::DefaultThreads() {
    // A new screen brings a handful of big pictures and many small ones; past a
    // few threads the big ones set the pace, and more threads only cost memory.
    // One processor is left to the thread that waits for them: at start-up it is
    // making the renderer meanwhile. Counted from the processors this process may
    // run on, which a container or a taskset may hold below the machine's.
    unsigned processors = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::clamp(processors > 1 ? processors - 1 : 1u, 1u, 4u);
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
    // SDL keeps per-thread data (its error message) for threads it did not
    // start, and only gives it back when asked.
    SDL_TLSCleanup();
}

}  // namespace video
