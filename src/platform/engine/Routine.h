#pragma once
// Timed step sequences as C++20 coroutines:
//
//     Routine UIManager::StartMoving() {
//         while (...) { co_await Wait(0.1f); ... }
//     }
//
// A routine runs synchronously up to its first wait when started, belongs to the
// component that started it and stops when that component is destroyed or its
// node is deactivated. Waits are measured on the game clock.

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

class Routine {
  public:
    struct promise_type {
        double wakeTime = 0;  // game time at which the routine wants to run again
        std::exception_ptr error;
        // Set while the routine's body executes; its frame must not be freed under it.
        bool running = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Current game time, for the awaiters below (defined by the engine).
double RoutineClockNow();

// `co_await Wait(s)`: resume on the first frame at which s seconds of game time have passed,
// and never in the frame the wait began in.
struct Wait {
    // Written out: clang before 16 cannot build an aggregate from parentheses.
    constexpr explicit Wait(float s) noexcept : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wakeTime = RoutineClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// `co_await NextFrame()`: resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wakeTime = RoutineClockNow();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
