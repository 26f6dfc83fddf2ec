/*
 * Keeps actions under a mutex until the runtime's frame count reaches their due frame, then runs
 * them. The constructor registers RunBoundary with the runtime, Schedule stamps each entry from
 * the last boundary's frame number, and RunBoundary takes out and runs what is due.
 */
#include "platform/bridge/FrameQueue.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

namespace Platform {

FrameQueue::FrameQueue() {
    if (!Engine::Runtime::Exists()) return;  // never make a runtime as a side effect
    auto& runtime = Engine::Runtime::Instance();
    frame_ = runtime.TimeData().frameCount;
    // First of the input phase: native answers are in place before this frame's input.
    systemId_ = runtime.AddSystem(Engine::FramePhase::Input, [this] { RunBoundary(); }, -1'000'000);
}

FrameQueue::~FrameQueue() {
    if (systemId_ != 0 && Engine::Runtime::Exists()) Engine::Runtime::Instance().RemoveSystem(systemId_);
}

// With frame_ at 10, a delay of 3 is due at frame 13 and a delay of 0 at frame 11.
void FrameQueue::Schedule(int frames, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    entries_.push_back(Entry{frame_ + std::max(1, frames), nextOrder_++, std::move(action)});
}

size_t FrameQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void FrameQueue::RunBoundary() {
    int64_t now = Engine::Time::frameCount();
    std::vector<Entry> due;
    {
        std::lock_guard lock(mutex_);
        frame_ = now;
        auto split = std::stable_partition(entries_.begin(), entries_.end(), [now](const Entry& e) { return e.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
        entries_.erase(split, entries_.end());
    }
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // Runs after the lock is released: an action may call Schedule, which takes the same
    // non-recursive mutex.
    for (auto& entry : due) Engine::Runtime::Guard("native answer", entry.action);
}

}  // namespace Platform
