/*
 * Runs coroutines, posted work and delayed calls in phases of the frame, and passes the requests
 * of coroutine types to the current runtime's Scheduler. A started routine gets an entry in
 * routines_ that holds its frame; a wait files the handle in one of three waiter lists, and the
 * matching phase resumes it once its condition holds. Task frames use the same lists without an
 * entry. running_ names the routine executing now, and Collect frees ended ones only while it is
 * null. Only the posting queues are locked, so the rest of the scheduler must stay on one thread.
 */
#include "engine/runtime/Routine.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/internal/Scheduler.h"
#include "engine/runtime/Time.h"

namespace Engine {

// ---- glue from coroutine types to the current runtime's scheduler ----------

namespace detail {

void Suspend(std::coroutine_handle<> handle, WaitCondition condition, RoutineEntry* routine) {
    Runtime::Instance().Routines().Suspend(handle, std::move(condition), routine);
}

// Queued rather than resumed here, so the awaiting code runs in a later frame phase and not on the
// thread that finished the task.
void PostResume(std::coroutine_handle<> handle) { Runtime::Instance().Routines().PostHandle(handle); }

void PostAction(std::function<void()> action) { Runtime::Instance().Post(std::move(action)); }

std::coroutine_handle<> StartChild(RoutineEntry* parent, std::coroutine_handle<> parentHandle, Routine child) {
    return Runtime::Instance().Routines().StartChild(parent, parentHandle, std::move(child));
}

void OnRoutineFinished(RoutineEntry* entry) { Runtime::Instance().Routines().Finished(entry); }

void LogCurrentCoroutineException() {
    try {
        // Rethrows the exception being handled, so this must be called from inside a catch block;
        // without one the program terminates.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in routine: ") + e.what());
    } catch (...) {
        Debug::LogError("Exception in routine: unknown exception");
    }
}

// Completes the task once: later calls return false and change nothing. The waiting lists are
// swapped out under the lock and posted after it is released, so no queue lock is taken while this
// one is held.
bool TaskStateBase::Complete(std::exception_ptr exception) {
    std::vector<std::coroutine_handle<>> resume;
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex);
        if (done) return false;
        error = std::move(exception);
        done = true;
        resume.swap(awaiters);
        calls.swap(callbacks);
    }
    for (auto h : resume) PostResume(h);
    for (auto& c : calls) PostAction(std::move(c));
    return true;
}

void TaskStateBase::Abandon() {
    std::vector<std::coroutine_handle<>> frames;
    {
        std::lock_guard lock(mutex);
        frames.swap(awaiters);
        callbacks.clear();
    }
    // Destroying a frame runs the destructors of its locals, which may come back to this task, so
    // the lock is released first.
    for (auto h : frames) h.destroy();
}

}  // namespace detail

// ---- Routine ----------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    detail::RoutineEntry* entry = h.promise().entry;
    if (!entry) return std::noop_coroutine();
    // Must come before the parent resumes: it moves running_ back to the parent, which Stop and
    // Collect rely on.
    detail::OnRoutineFinished(entry);
    // The parent awaiting this routine goes on at once, in the same step.
    detail::RoutineEntry* parent = entry->parent;
    if (parent && !parent->stopped && parent->handle) return parent->handle;
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    return detail::StartChild(parent.promise().entry, parent, std::move(*this));
}

bool Coroutine::IsRunning() const {
    auto e = entry_.lock();
    return e && !e->finished && !e->stopped;
}

void Coroutine::Stop() {
    if (auto e = entry_.lock(); e && Runtime::Exists()) Runtime::Instance().Routines().Stop(e);
}

// ---- waits ------------------------------------------------------------------

using Kind = detail::WaitCondition::Kind;

detail::WaitAwaiter Wait::NextFrame() { return {{Kind::NextFrame, 1, 0, {}}}; }
// Frames(0) filed in frame 10 is due in frame 11, like NextFrame, and Frames(3) is due in frame
// 13.
detail::WaitAwaiter Wait::Frames(int frames) { return {{Kind::Frames, std::max(1, frames), 0, {}}}; }
detail::WaitAwaiter Wait::Seconds(double seconds) { return {{Kind::Seconds, 0, seconds, {}}}; }
detail::WaitAwaiter Wait::SecondsRealtime(double seconds) { return {{Kind::SecondsRealtime, 0, seconds, {}}}; }
detail::WaitAwaiter Wait::EndOfFrame() { return {{Kind::EndOfFrame, 0, 0, {}}}; }
detail::WaitAwaiter Wait::FixedStep() { return {{Kind::FixedStep, 0, 0, {}}}; }
detail::WaitAwaiter Wait::Until(std::function<bool()> predicate) { return {{Kind::Predicate, 0, 0, std::move(predicate)}}; }
detail::WaitAwaiter Wait::While(std::function<bool()> predicate) {
    return {{Kind::Predicate, 0, 0, [p = std::move(predicate)] { return !p(); }}};
}

Task<void> Delay(double seconds, bool realtime) {
    if (realtime) co_await Wait::SecondsRealtime(seconds);
    else co_await Wait::Seconds(seconds);
}

// ---- scheduler ----------------------------------------------------------------

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    invokes_.clear();
    for (auto& e : routines_) {
        e->stopped = true;
        if (e->handle) std::exchange(e->handle, {}).destroy();
    }
    routines_.clear();
    for (auto* list : {&frameWaiters_, &fixedWaiters_, &endWaiters_}) {
        std::vector<Waiter> waiters;
        waiters.swap(*list);
        // Routine frames were destroyed with their entries above; destroying them again here would
        // free them twice, so only task frames are left to their waiter.
        for (auto& w : waiters)
            if (!w.isRoutine && w.handle) w.handle.destroy();
    }
    std::vector<std::coroutine_handle<>> handles;
    {
        std::lock_guard lock(postMutex_);
        posted_.clear();
        handles.swap(postedHandles_);
    }
    for (auto h : handles) h.destroy();
}

// Runs the routine up to its first wait before returning, so the Coroutine handed back may already
// report that it is not running.
Coroutine Scheduler::Start(Object* owner, Routine routine) {
    if (!routine) return {};
    auto entry = std::make_shared<detail::RoutineEntry>();
    auto handle = routine.Release();
    handle.promise().entry = entry.get();
    entry->handle = handle;
    if (owner) {
        entry->owner = owner->LifeBlock();
        entry->ownerObject = owner;
    }
    routines_.push_back(entry);
    Resume(entry.get(), handle);
    Collect();
    return Coroutine(entry);
}

// Starts an awaited routine in the same step: the returned handle is resumed in the parent's
// place. This bypasses Resume, so running_ is set here, and the Resume call further up the stack
// restores it.
std::coroutine_handle<> Scheduler::StartChild(detail::RoutineEntry* parent, std::coroutine_handle<>, Routine child) {
    auto entry = std::make_shared<detail::RoutineEntry>();
    auto handle = child.Release();
    handle.promise().entry = entry.get();
    entry->handle = handle;
    if (parent) {
        entry->owner = parent->owner;
        entry->ownerObject = parent->ownerObject;
        entry->parent = parent;
        parent->child = entry;
    }
    routines_.push_back(entry);
    running_ = entry.get();
    return handle;
}

void Scheduler::Finished(detail::RoutineEntry* entry) {
    entry->finished = true;
    if (entry->parent) {
        running_ = entry->parent;
        entry->parent->child.reset();
    }
}

void Scheduler::Stop(std::shared_ptr<detail::RoutineEntry> entry) {
    // By value: the parent's link to this entry may be the only other owner, and it is reset below.
    if (!entry || entry->stopped || entry->finished) return;
    entry->stopped = true;
    // While the parent is suspended on a child, the child holds the waiter, so stopping the parent
    // alone would let the child run on.
    if (entry->child) Stop(entry->child);
    if (entry->parent && entry->parent->child == entry) entry->parent->child.reset();
    bool isRunning = false;
    // A routine that stops itself, or the parent awaiting it, is on the running chain; its frame
    // must outlive the current call, so it is left for Collect.
    for (auto* r = running_; r; r = r->parent) isRunning |= r == entry.get();
    if (!isRunning && entry->handle) std::exchange(entry->handle, {}).destroy();
}

void Scheduler::StopAll(const Object* owner) {
    // The copy keeps the entries alive and the loop valid if destructors of stopped frames change
    // routines_. Children are skipped because Stop reaches them through their parent.
    auto list = routines_;
    for (auto& e : list)
        if (e->ownerObject == owner && !e->parent) Stop(e);
    Collect();
}

void Scheduler::Suspend(std::coroutine_handle<> handle, detail::WaitCondition c, detail::RoutineEntry* routine) {
    auto& t = Runtime::Instance().TimeData();
    Waiter w;
    w.handle = handle;
    w.isRoutine = routine != nullptr;
    if (routine) w.routine = routine->weak_from_this();
    w.registeredFrame = t.frameCount;
    // Turns a relative wait into an absolute one: Seconds(0.5) filed at time 2.0 is due at 2.5.
    switch (c.kind) {
        case Kind::NextFrame:
        case Kind::Frames: c.frame = t.frameCount + c.frame; break;
        case Kind::Seconds: c.until = t.time + c.until; break;
        case Kind::SecondsRealtime: c.until = Time::realtimeSinceStartupAsDouble() + c.until; break;
        default: break;
    }
    w.condition = std::move(c);
    auto kind = w.condition.kind;
    if (kind == Kind::EndOfFrame) endWaiters_.push_back(std::move(w));
    else if (kind == Kind::FixedStep) fixedWaiters_.push_back(std::move(w));
    else frameWaiters_.push_back(std::move(w));
}

void Scheduler::Resume(detail::RoutineEntry* entry, std::coroutine_handle<> handle) {
    // A running routine may start another, so the previous one is put back afterwards. Task frames
    // run with running_ null.
    auto* previous = running_;
    running_ = entry;
    handle.resume();
    running_ = previous;
}

bool Scheduler::ReadyInFrame(const Waiter& w) const {
    auto& t = Runtime::Instance().TimeData();
    const auto& c = w.condition;
    switch (c.kind) {
        case Kind::NextFrame:
        case Kind::Frames: return t.frameCount >= c.frame;
        // Needing a later frame makes even Seconds(0) wait past the frame it was filed in.
        case Kind::Seconds: return t.frameCount > w.registeredFrame && t.time >= c.until;
        case Kind::SecondsRealtime:
            return t.frameCount > w.registeredFrame && Time::realtimeSinceStartupAsDouble() >= c.until;
        case Kind::Predicate: return !c.predicate || c.predicate();
        default: return true;
    }
}

// Resumes the ready waiters in list order. The list is swapped out first, so a wait filed by a
// resumed coroutine is tested in the next pass and cannot keep this loop going.
void Scheduler::RunWaiters(std::vector<Waiter>& list, bool (Scheduler::*ready)(const Waiter&) const) {
    std::vector<Waiter> current;
    current.swap(list);
    std::vector<Waiter> kept;
    for (auto& w : current) {
        std::shared_ptr<detail::RoutineEntry> entry;
        if (w.isRoutine) {
            entry = w.routine.lock();
            // An earlier waiter in this pass may have stopped this routine and destroyed its
            // frame, so the entry is checked before the handle is used.
            if (!entry || entry->stopped || entry->finished) continue;
            auto owner = entry->owner.lock();
            if (entry->ownerObject && (!owner || !owner->object)) {
                Stop(entry);
                continue;
            }
        }
        bool isReady = false;
        Runtime::Guard("routine wait condition", [&] { isReady = (this->*ready)(w); });
        if (!isReady) {
            kept.push_back(std::move(w));
            continue;
        }
        Resume(entry.get(), w.handle);
    }
    kept.insert(kept.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(kept);
    Collect();
}

void Scheduler::Post(std::function<void()> action) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(action));
}

void Scheduler::PostHandle(std::coroutine_handle<> handle) {
    std::lock_guard lock(postMutex_);
    postedHandles_.push_back(handle);
}

void Scheduler::Invoke(Object* owner, std::function<void()> call, double dueTime, double repeat) {
    invokes_.push_back({owner->LifeBlock(), owner, std::move(call), dueTime, repeat});
}

// Only marks the entries, because a delayed call may cancel while RunFramePhase is walking the
// list by index; that phase erases them afterwards.
void Scheduler::CancelInvokes(const Object* owner) {
    for (auto& i : invokes_)
        if (i.ownerObject == owner) i.cancelled = true;
}

bool Scheduler::HasInvokes(const Object* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [owner](const InvokeEntry& i) { return i.ownerObject == owner && !i.cancelled; });
}

void Scheduler::RunFramePhase() {
    std::vector<std::function<void()>> actions;
    std::vector<std::coroutine_handle<>> handles;
    {
        // Swapped out so that the lock is free while actions run: they can post again, and what
        // they post waits for the next frame phase.
        std::lock_guard lock(postMutex_);
        actions.swap(posted_);
        handles.swap(postedHandles_);
    }
    for (auto& a : actions) Runtime::Guard("main-thread action", a);
    for (auto h : handles) h.resume();  // task frames catch their own exceptions

    RunWaiters(frameWaiters_, &Scheduler::ReadyInFrame);

    double now = Runtime::Instance().TimeData().time;
    // Calls added during the loop lie beyond this count and wait for the next frame phase.
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        auto& entry = invokes_[i];
        auto owner = entry.owner.lock();
        if (entry.cancelled || !owner || !owner->object) {
            entry.cancelled = true;
            continue;
        }
        if (now < entry.due) continue;
        // Copied, and the entry updated first, because the call may add invokes and move the
        // vector's storage. Repeats step from the due time: due 1.0 with repeat 0.5, run at 1.2,
        // is next due at 1.5. After a long frame, missed calls are made up one per frame phase.
        auto call = entry.call;
        if (entry.repeat > 0) entry.due += entry.repeat;
        else entry.cancelled = true;
        Runtime::Guard("Invoke", call);
    }
    std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled; });
}

void Scheduler::RunFixedStepPhase() { RunWaiters(fixedWaiters_, &Scheduler::ReadyAlways); }
void Scheduler::RunEndOfFramePhase() { RunWaiters(endWaiters_, &Scheduler::ReadyAlways); }

void Scheduler::Collect() {
    // While a routine runs, an ended frame may still be on the call stack. collecting_ keeps a
    // destructor run by the loop below from starting a second pass.
    if (collecting_ || running_) return;
    collecting_ = true;
    for (auto& e : routines_) {
        if ((e->finished || e->stopped) && e->handle) std::exchange(e->handle, {}).destroy();
    }
    std::erase_if(routines_, [](const auto& e) { return e->finished || e->stopped; });
    collecting_ = false;
}

// ---- MonoBehaviour ------------------------------------------------------------

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + ObjectName() + "' is inactive!");
        return {};
    }
    return Runtime::Instance().Routines().Start(this, std::move(routine));
}

void MonoBehaviour::StopAllCoroutines() { Runtime::Instance().Routines().StopAll(this); }

void MonoBehaviour::Invoke(std::function<void()> call, float seconds, float repeatRate) {
    // Stored as an absolute scaled time: 2 seconds asked for at time 10 is due at 12, and runs in
    // the first frame phase that sees that time reached.
    Runtime::Instance().Routines().Invoke(this, std::move(call), Time::timeAsDouble() + seconds, repeatRate);
}

void MonoBehaviour::CancelInvoke() { Runtime::Instance().Routines().CancelInvokes(this); }

bool MonoBehaviour::IsInvoking() const { return Runtime::Instance().Routines().HasInvokes(this); }

}  // namespace Engine
