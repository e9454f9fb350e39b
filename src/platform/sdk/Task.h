#pragma once
// The outcome of an SDK operation that ends later, possibly on another thread: it ends
// once, canceled, faulted or completed with a result. Game code never waits on it; it
// attaches a continuation that runs on the main thread, handed over through the
// engine's main-thread queue.
//
//     fetch_ = sdk.FetchAsync(0s).ContinueWithOnMainThread(queue, [](const sdk::Task<>& t) { ...
//     });
//
// The continuation is tied to the returned handle: once the handle is gone (its owner
// destroyed) the continuation never runs and the queue is never touched again, so a
// task that ends after the engine has shut down cannot post into a dead queue.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

#include "platform/core/MainThreadQueue.h"

namespace sdk {

enum class TaskStatus { Running, Canceled, Faulted, Completed };

// Keeps a continuation attached; destroying or replacing it detaches the continuation.
class Continuation {
  public:
    Continuation() = default;
    explicit Continuation(std::function<void()> detach) : detach_(std::move(detach)) {}
    Continuation(const Continuation&) = delete;
    Continuation& operator=(const Continuation&) = delete;
    Continuation(Continuation&& other) noexcept : detach_(std::exchange(other.detach_, {})) {}
    Continuation& operator=(Continuation&& other) noexcept {
        if (this != &other) {
            Detach();
            detach_ = std::exchange(other.detach_, {});
        }
        return *this;
    }
    ~Continuation() { Detach(); }

    void Detach() {
        if (auto detach = std::exchange(detach_, {})) detach();
    }

  private:
    std::function<void()> detach_;
};

template <class T = std::monostate>
class Task;

namespace detail {

template <class T>
struct TaskState {
    std::mutex mutex;
    TaskStatus status = TaskStatus::Running;
    T result{};
    core::MainThreadQueue* queue = nullptr;
    std::function<void(const Task<T>&)> then;
    unsigned attachment = 0;  // which handle `then` belongs to
};

// Called with the state's mutex held: hands the continuation to the main thread.
template <class T>
void PostContinuation(const std::shared_ptr<TaskState<T>>& state) {
    state->queue->Post([state] {
        std::function<void(const Task<T>&)> run;
        {
            std::lock_guard lock(state->mutex);
            run = std::exchange(state->then, {});
        }
        if (run) run(Task<T>(state));
    });
    state->queue = nullptr;
}

}  // namespace detail

template <class T>
class Task {
  public:
    // A task that has already ended (the producer needs no source for it).
    static Task Canceled() { return Ended(TaskStatus::Canceled, T{}); }
    static Task Faulted() { return Ended(TaskStatus::Faulted, T{}); }
    static Task FromResult(T result) { return Ended(TaskStatus::Completed, std::move(result)); }

    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    TaskStatus Status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCompleted() const { return Status() == TaskStatus::Completed; }
    bool HasEnded() const { return Status() != TaskStatus::Running; }
    // The result of a completed task; a default value otherwise. Never written again once
    // the task has ended, so the reference stays good as long as the task does.
    const T& Result() const {
        std::lock_guard lock(state_->mutex);
        return state_->result;
    }

    // Runs `then` once on the main thread (the next drain of `queue`) after the task has
    // ended, never inside this call. One continuation per task; a second replaces the first.
    [[nodiscard]] Continuation ContinueWithOnMainThread(
        core::MainThreadQueue& queue, std::function<void(const Task&)> then) const {
        unsigned attachment = 0;
        {
            std::lock_guard lock(state_->mutex);
            attachment = ++state_->attachment;
            state_->then = std::move(then);
            state_->queue = &queue;
            if (state_->status != TaskStatus::Running) detail::PostContinuation(state_);
        }
        return Continuation([weak = std::weak_ptr<detail::TaskState<T>>(state_), attachment] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                if (state->attachment != attachment) return;
                state->then = nullptr;
                state->queue = nullptr;
            }
        });
    }

  private:
    static Task Ended(TaskStatus status, T result) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->status = status;
        state->result = std::move(result);
        return Task(std::move(state));
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

// The producer's side: ends the task from any thread, once; later calls are ignored.
template <class T = std::monostate>
class TaskSource {
  public:
    TaskSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    bool SetResult(T result) { return End(TaskStatus::Completed, std::move(result)); }
    bool SetCanceled() { return End(TaskStatus::Canceled, T{}); }
    bool SetFaulted() { return End(TaskStatus::Faulted, T{}); }

  private:
    bool End(TaskStatus status, T result) {
        std::lock_guard lock(state_->mutex);
        if (state_->status != TaskStatus::Running) return false;
        state_->status = status;
        state_->result = std::move(result);
        if (state_->then && state_->queue) detail::PostContinuation(state_);
        return true;
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace sdk
