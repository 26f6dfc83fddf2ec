#pragma once
// Routines (resumable per-frame functions) and tasks (asynchronous methods with
// a result), both C++20 coroutines resumed on the main thread by the runtime.
//
// A routine is started on a component and dies with it:
//
//   Routine Blink(Light* light) {
//       for (int i = 0; i < 3; ++i) {
//           light->SetOn(true);
//           co_await Wait::Seconds(1);
//           light->SetOn(false);
//           co_await Wait::NextFrame();
//       }
//   }
//   StartCoroutine(Blink(light));
//
// The routine runs synchronously up to its first wait. Waits resume in the
// routine phase of a later frame (see Runtime.h): NextFrame, Frames(n),
// Seconds (scaled time), SecondsRealtime, EndOfFrame (this frame's end),
// FixedStep (after the next fixed step), Until/While(predicate, checked once
// per frame), another Routine (resumes when it ends) and a Task.
//
// Task<T> is eager: the coroutine runs at once up to its first wait and keeps
// running on its own; awaiting a task resumes the awaiter on the main thread
// (in the routine phase) once it has a result. TaskCompletionSource<T> makes a
// task completed from outside; completing it twice is ignored. A source that
// is dropped without completing abandons its task: frames awaiting it are
// destroyed (their locals released), so nothing waits forever.
//
// An exception escaping a routine or a task body is logged as an engine error;
// the routine ends, the task completes with the exception, which awaiting
// rethrows.

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Routine;

namespace detail {

struct RoutineEntry;

/// What a suspended coroutine waits for.
struct WaitCondition {
    enum class Kind { NextFrame, Frames, Seconds, SecondsRealtime, EndOfFrame, FixedStep, Predicate, Child, External };
    Kind kind = Kind::NextFrame;
    int64_t frame = 0;      // NextFrame/Frames: resume at or after this frame
    double until = 0;       // Seconds/SecondsRealtime
    std::function<bool()> predicate;  // true when done waiting
};

/// Registers `handle` to be resumed when `condition` holds. `routine` is the
/// routine the handle belongs to (null for a task frame).
void Suspend(std::coroutine_handle<> handle, WaitCondition condition, RoutineEntry* routine);
/// Posts a resume of `handle` to the main thread's routine phase.
void PostResume(std::coroutine_handle<> handle);
/// Posts an action to the main thread's routine phase (thread-safe).
void PostAction(std::function<void()> action);
/// Starts `child` as a routine owned like `parent`, resumes `parent` when it ends.
std::coroutine_handle<> StartChild(RoutineEntry* parent, std::coroutine_handle<> parentHandle, Routine child);
void OnRoutineFinished(RoutineEntry* entry);
/// Logs the exception being handled (inside a catch or unhandled_exception).
void LogCurrentCoroutineException();

struct RoutinePromiseBase {
    RoutineEntry* entry = nullptr;
};

}  // namespace detail

/// The return type of a routine coroutine.
class [[nodiscard]] Routine {
public:
    struct promise_type : detail::RoutinePromiseBase {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { detail::LogCurrentCoroutineException(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    /// Awaiting a routine inside another runs it as a child: the parent resumes when it ends.
    bool await_ready() const noexcept { return !handle_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

/// A started routine; stopping it through this handle works until it ends.
class Coroutine {
public:
    Coroutine() = default;
    bool IsRunning() const;
    void Stop();

private:
    friend class Runtime;
    friend class MonoBehaviour;
    friend class Scheduler;
    explicit Coroutine(std::weak_ptr<detail::RoutineEntry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<detail::RoutineEntry> entry_;
};

// ---- waits ------------------------------------------------------------------

namespace detail {
struct WaitAwaiter {
    WaitCondition condition;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        RoutineEntry* entry = nullptr;
        if constexpr (std::is_base_of_v<RoutinePromiseBase, P>) entry = h.promise().entry;
        Suspend(h, std::move(condition), entry);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct Wait {
    static detail::WaitAwaiter NextFrame();
    static detail::WaitAwaiter Frames(int frames);
    static detail::WaitAwaiter Seconds(double seconds);
    static detail::WaitAwaiter SecondsRealtime(double seconds);
    static detail::WaitAwaiter EndOfFrame();
    static detail::WaitAwaiter FixedStep();
    static detail::WaitAwaiter Until(std::function<bool()> predicate);
    static detail::WaitAwaiter While(std::function<bool()> predicate);
};

// ---- tasks ------------------------------------------------------------------

namespace detail {

struct TaskStateBase {
    std::mutex mutex;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> awaiters;
    std::vector<std::function<void()>> callbacks;

    /// Marks completion (first call only) and schedules awaiters; returns false when already done.
    bool Complete(std::exception_ptr exception);
    /// Destroys the frames waiting on a task that will never complete.
    void Abandon();
};

template <typename T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
public:
    using State = detail::TaskState<T>;

    struct PromiseBase {
        std::shared_ptr<State> state = std::make_shared<State>();
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void unhandled_exception() {
            detail::LogCurrentCoroutineException();
            state->Complete(std::current_exception());
        }
        ~PromiseBase() {
            // A frame destroyed before it finished (abandoned): its awaiters are abandoned too.
            if (state && !state->done) state->Abandon();
        }
    };
    struct promise_type;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsCompleted() const { return state_ && state_->done; }
    bool IsFaulted() const { return state_ && state_->done && state_->error; }

    /// Calls `callback` on the main thread once completed (at once when it already is).
    void ContinueWith(std::function<void()> callback) const;

    bool await_ready() const noexcept { return !state_ || state_->done; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) const {
        if constexpr (std::is_base_of_v<detail::RoutinePromiseBase, P>) {
            // A routine may be stopped while it waits: it waits through the
            // scheduler, which skips stopped routines, instead of being resumed directly.
            auto state = state_;
            detail::Suspend(h, {detail::WaitCondition::Kind::Predicate, 0, 0, [state] { return state->done.load(); }},
                            h.promise().entry);
        } else {
            std::lock_guard lock(state_->mutex);
            if (state_->done) detail::PostResume(h);
            else state_->awaiters.push_back(h);
        }
    }
    decltype(auto) await_resume() const {
        if (!state_) throw std::logic_error("awaiting an empty task");
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return *state_->value;
    }
    /// The result of a completed task (throws its exception, or when not completed).
    decltype(auto) Result() const {
        if (!IsCompleted()) throw std::logic_error("task not completed");
        return await_resume();
    }

private:
    std::shared_ptr<State> state_;
};

template <typename T>
struct Task<T>::promise_type : Task<T>::PromiseBase {
    Task get_return_object() { return Task(this->state); }
    template <typename V>
    void return_value(V&& v) {
        {
            std::lock_guard lock(this->state->mutex);
            if (this->state->done) return;
            this->state->value.emplace(std::forward<V>(v));
        }
        this->state->Complete(nullptr);
    }
};

template <>
struct Task<void>::promise_type : Task<void>::PromiseBase {
    Task get_return_object() { return Task(this->state); }
    void return_void() { this->state->Complete(nullptr); }
};

template <typename T>
void Task<T>::ContinueWith(std::function<void()> callback) const {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->done) {
            state_->callbacks.push_back(std::move(callback));
            return;
        }
    }
    callback();
}

/// Completes a task from outside (a callback, another thread). Thread-safe.
template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<typename Task<T>::State>()), owner_(std::make_shared<int>()) {}
    TaskCompletionSource(const TaskCompletionSource&) = default;
    TaskCompletionSource& operator=(const TaskCompletionSource&) = default;
    ~TaskCompletionSource() {
        if (owner_.use_count() == 1 && state_ && !state_->done) state_->Abandon();
    }

    Task<T> GetTask() const { return Task<T>(state_); }

    template <typename V = T>
    bool TrySetResult(V&& value) requires(!std::is_void_v<T>) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return false;
            state_->value.emplace(std::forward<V>(value));
        }
        return state_->Complete(nullptr);
    }
    bool TrySetResult() requires(std::is_void_v<T>) { return state_->Complete(nullptr); }
    bool TrySetException(std::exception_ptr error) { return state_->Complete(std::move(error)); }
    bool IsCompleted() const { return state_->done; }

private:
    std::shared_ptr<typename Task<T>::State> state_;
    std::shared_ptr<int> owner_;  // copies share it; the last copy abandons an uncompleted task
};

/// A task completed with `value`.
template <typename T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.TrySetResult(std::move(value));
    return source.GetTask();
}
inline Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    source.TrySetResult();
    return source.GetTask();
}

/// A task that completes after `seconds` of scaled (or real) time, on the main thread.
Task<void> Delay(double seconds, bool realtime = false);

}  // namespace Engine
