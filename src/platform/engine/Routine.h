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
//
// A routine may await a child routine, which may hand back a value:
//
//     RoutineOf<int> Count() { co_await Wait(0.5f); co_return 3; }
//     Routine Show() { int n = co_await Count(); ... }
//
// The child runs at once, up to its first wait, and the parent goes on in the very step
// in which the child ends (the same frame, before any other routine runs): a chain runs
// through RoutineState::RunChain, which the engine's scheduler and any other driver call. The child
// belongs to the parent: when the parent is stopped (its owner destroyed or deactivated,
// StopCoroutine, a RoutineSlot's Stop), the child's frame is freed with the parent's and
// neither runs again. An exception the child lets out comes out of the parent's
// `co_await`, where the parent may catch it; uncaught, it goes on up to the routine the
// component started, and from there out of the frame as a failing routine's always did.
// While a child waits, the scheduler resumes the innermost routine of the chain.

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

// What the scheduler needs of every routine, whatever it hands back.
struct RoutineState {
    double wakeTime = 0;  // game time at which the routine wants to run again
    std::exception_ptr error;
    // Set on the started routine while its chain's body executes; its frame must not be
    // freed under it.
    bool running = false;
    std::coroutine_handle<> self;
    RoutineState* awaiting = nullptr;  // the child this routine waits on
    RoutineState* parent = nullptr;    // the routine that awaits this one

    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState() {
        if (parent && parent->awaiting == this) parent->awaiting = nullptr;
    }

    // The routine of this chain that waits: the one to resume when the wait is over.
    RoutineState& Innermost() {
        RoutineState* s = this;
        while (s->awaiting) s = s->awaiting;
        return *s;
    }

    // Runs the chain from its innermost routine until it waits again or this routine ends:
    // a child awaited just now runs at once, and a parent goes on as soon as its child ends.
    // The driver passes control along rather than the routines handing it to each other,
    // as the browser's build cannot tail-call from one coroutine into the next.
    void RunChain() {
        RoutineState* s = &Innermost();
        for (;;) {
            s->self.resume();
            if (s->self.done()) {
                if (s == this || !s->parent) return;
                s = s->parent;
                s->awaiting = nullptr;
            } else if (s->awaiting) {
                s = s->awaiting;
            } else {
                return;
            }
        }
    }

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template <class T>
struct RoutineResult : RoutineState {
    std::optional<T> value;
    void return_value(T v) { value.emplace(std::move(v)); }
    T Take() { return std::move(*value); }
};

template <>
struct RoutineResult<void> : RoutineState {
    void return_void() {}
    void Take() {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] RoutineOf {
  public:
    struct promise_type : detail::RoutineResult<T> {
        RoutineOf get_return_object() {
            Handle h = Handle::from_promise(*this);
            this->self = h;
            return RoutineOf(h);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    RoutineOf() = default;
    explicit RoutineOf(Handle h) : handle_(h) {}
    RoutineOf(RoutineOf&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    RoutineOf& operator=(RoutineOf&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    RoutineOf(const RoutineOf&) = delete;
    RoutineOf& operator=(const RoutineOf&) = delete;
    ~RoutineOf() { Reset(); }

    // Hands the coroutine frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

    // For a driver of its own (the engine's scheduler is one): runs the routine from where
    // it waits, the innermost child of the chain first, up to its next wait or its end.
    void Resume() { handle_.promise().RunChain(); }
    // Resume only a routine not Done.
    bool Done() const { return handle_ && handle_.done(); }
    // Once Done: its value, or what it threw.
    T Result() {
        promise_type& p = handle_.promise();
        if (p.error) std::rethrow_exception(p.error);
        return p.Take();
    }

    // `co_await child`: the chain's driver runs the child now and the parent when it ends.
    bool await_ready() const noexcept { return !handle_; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> parent) noexcept {
        static_assert(std::is_base_of_v<detail::RoutineState, P>,
                      "only a routine can await a routine");
        promise_type& child = handle_.promise();
        child.parent = &parent.promise();
        parent.promise().awaiting = &child;
    }
    T await_resume() {
        if (!handle_) throw std::logic_error("a routine awaited an empty routine");
        return Result();
    }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

using Routine = RoutineOf<void>;

// Current game time, for the awaiters below (defined by the engine).
double RoutineClockNow();

// `co_await Wait(s)`: resume on the first frame at which s seconds of game time have passed,
// and never in the frame the wait began in.
struct Wait {
    // Written out: clang before 16 cannot build an aggregate from parentheses.
    constexpr explicit Wait(float s) noexcept : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        h.promise().wakeTime = RoutineClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// `co_await NextFrame()`: resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        h.promise().wakeTime = RoutineClockNow();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
