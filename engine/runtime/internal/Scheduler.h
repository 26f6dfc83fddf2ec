#pragma once
// Internal: the routine and delayed-call scheduler of the runtime.

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/Routine.h"

namespace Engine {

namespace detail {
struct RoutineEntry : std::enable_shared_from_this<RoutineEntry> {
    std::coroutine_handle<> handle;  // owned: destroyed when the routine ends or stops
    std::weak_ptr<Life> owner;
    const Object* ownerObject = nullptr;
    RoutineEntry* parent = nullptr;  // waiting for this routine to end
    std::shared_ptr<RoutineEntry> child;
    bool finished = false;
    bool stopped = false;
};
}  // namespace detail

class Scheduler {
public:
    ~Scheduler();
    /// Destroys every routine frame and every waiting task frame.
    void Clear();

    /// Starts a routine owned by `owner`; runs it to its first wait.
    Coroutine Start(Object* owner, Routine routine);
    void StopAll(const Object* owner);
    void Stop(std::shared_ptr<detail::RoutineEntry> entry);

    void Suspend(std::coroutine_handle<> handle, detail::WaitCondition condition, detail::RoutineEntry* routine);
    std::coroutine_handle<> StartChild(detail::RoutineEntry* parent, std::coroutine_handle<> parentHandle, Routine child);
    void Finished(detail::RoutineEntry* entry);

    void Post(std::function<void()> action);  // thread-safe
    void PostHandle(std::coroutine_handle<> handle);  // thread-safe: resumes a task frame

    void Invoke(Object* owner, std::function<void()> call, double dueTime, double repeat);
    void CancelInvokes(const Object* owner);
    bool HasInvokes(const Object* owner) const;

    /// The routine phase: posted actions, then waits due this frame, then Invoke calls.
    void RunFramePhase();
    void RunFixedStepPhase();
    void RunEndOfFramePhase();

    size_t ActiveRoutineCount() const { return routines_.size(); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        detail::WaitCondition condition;
        std::weak_ptr<detail::RoutineEntry> routine;
        bool isRoutine = false;
        int64_t registeredFrame = 0;
    };
    struct InvokeEntry {
        std::weak_ptr<detail::Life> owner;
        const Object* ownerObject;
        std::function<void()> call;
        double due;
        double repeat;
        bool cancelled = false;
    };
    void Resume(detail::RoutineEntry* entry, std::coroutine_handle<> handle);
    void RunWaiters(std::vector<Waiter>& list, bool (Scheduler::*ready)(const Waiter&) const);
    bool ReadyInFrame(const Waiter& w) const;
    bool ReadyAlways(const Waiter&) const { return true; }
    void Collect();

    std::vector<std::shared_ptr<detail::RoutineEntry>> routines_;
    std::vector<Waiter> frameWaiters_, fixedWaiters_, endWaiters_;
    std::vector<InvokeEntry> invokes_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::coroutine_handle<>> postedHandles_;
    detail::RoutineEntry* running_ = nullptr;
    bool collecting_ = false;
};

}  // namespace Engine
