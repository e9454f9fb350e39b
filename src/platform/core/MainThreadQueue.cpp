/*
 * Posting threads and the draining thread share two vectors swapped under the mutex, so work runs
 * in posting order without holding up new posts.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/engine/Engine.h"

namespace core {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        running_.swap(pending_);
    }
    // The mutex is already released here, so work may itself call Post without deadlocking.
    for (auto& work : running_) work();
    running_.clear();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

void MainThread::Post(std::function<void()> work) {
    Engine::Current().MainThread().Post(std::move(work));
}

}  // namespace core
