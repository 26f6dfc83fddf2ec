#pragma once
// Actions due at a later frame boundary: the way native answers reach the game.
//
// At the start of every frame (before input, see engine/Runtime.h) the queue
// runs, in the order they were queued, the actions due at that frame. An
// action queued for `frames` frames runs at the start of the frame that comes
// `frames` boundaries after the call (1: the next frame), never inside the call
// that queued it and never in the boundary that is running. An exception
// escaping an action is logged as an engine error and the rest still run.
//
// Threading: Schedule may be called from any thread; actions run on the main
// thread. Lifetime: attached to the runtime that exists when it is made (made
// without one, it stays detached and runs nothing); the queue drops its
// actions when destroyed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

class FrameQueue {
public:
    FrameQueue();
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    /// Runs `action` at the frame boundary `frames` (>= 1; smaller counts as 1) from now.
    void Schedule(int frames, std::function<void()> action);
    /// Actions not run yet.
    size_t Pending() const;
    /// Whether it runs at the frame boundaries of a runtime.
    bool Attached() const { return systemId_ != 0; }
    /// The frame number of the last boundary that ran (0 before the first frame).
    int64_t Frame() const { return frame_; }

private:
    struct Entry {
        int64_t due;
        uint64_t order;
        std::function<void()> action;
    };
    void RunBoundary();

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 0;
    std::atomic<int64_t> frame_{0};
    int systemId_ = 0;
};

}  // namespace Platform
