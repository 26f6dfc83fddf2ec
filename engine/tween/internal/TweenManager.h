#pragma once
// Internal: the store behind Tween handles. Tweens live in stable slots (one
// heap block each, reused after death, so a pool warmed up once makes no
// allocation per frame); handles carry a slot and a generation. Top-level
// tweens sit in an ordered active list, updated in creation order in the tween
// phase. Killing is O(1): the slot is marked dead at once and recycled at the
// end of the next update, never while one of its callbacks may be running.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace Engine::detail {

/// The animated value of a tween.
struct TweenChannel {
    virtual ~TweenChannel() = default;
    /// Reads the start value (unless one was given) and works out the end value.
    virtual void Capture(bool relative) = 0;
    /// Writes start + (end - start) * (cycle + eased).
    virtual void Apply(float eased, int cycle) = 0;
    /// Sets an explicit start value; false when `type` is not the value type.
    virtual bool SetFrom(std::type_index type, const void* value) = 0;
};

struct TweenCore {
    struct Item {
        float at = 0;
        uint32_t child = 0;               // slot of a nested tween (when no callback)
        std::function<void()> callback;   // a callback item
        int firedLoop = -1;               // sequence loop in which the callback last ran
    };

    uint32_t generation = 1;
    bool live = false;
    bool sequence = false;
    int parent = -1;  // slot of the owning sequence
    std::unique_ptr<TweenChannel> channel;
    std::vector<Item> items;
    float timeline = 0, lastAt = 0;

    std::shared_ptr<Life> life;  // target liveness
    const Object* target = nullptr;

    float duration = 0, delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    bool unscaled = false, relative = false, paused = false;

    double waited = 0, elapsed = 0;
    bool started = false, restartPending = false;
    int completedLoops = 0;
    int completedInLoop = -1;  // as a sequence child: the parent loop in which it completed
    int64_t bornFrame = 0;

    std::function<void()> onStart, onUpdate, onComplete, onKill;
};

class TweenManager {
public:
    static TweenManager& Get();

    /// A new live top-level tween (plain when `channel` is set, else a sequence).
    Tween Make(std::unique_ptr<TweenChannel> channel, float duration, Object* target);
    /// The live core of a handle, or null.
    TweenCore* Find(const Tween& handle, uint32_t slot, uint32_t generation);
    TweenCore& At(uint32_t slot) { return *slots_[slot]; }

    void Update();
    void Kill(uint32_t slot, bool complete);
    void Complete(uint32_t slot, bool withCallbacks);
    /// Moves the top-level tween `child` into `sequence` at `at`; false when it cannot be nested.
    bool Nest(uint32_t sequence, uint32_t child, float at);
    int KillTarget(const Object* target, bool complete);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    int ActiveCount() const { return liveTopLevel_; }
    void Reserve(int count);
    void Reset();

    static float Span(const TweenCore& core);

private:
    uint32_t Allocate();
    void Step(uint32_t slot, float dt, int64_t frame);
    void Start(uint32_t slot);
    void Goto(uint32_t slot, double time);
    void GotoSequence(uint32_t slot, float time, int loop);
    void Finish(uint32_t slot, bool withCallbacks);
    void Drop(uint32_t slot, bool runOnKill);
    void Compact();
    void FlushGraveyard();
    bool Alive(uint32_t slot, uint32_t generation) const {
        return slots_[slot]->live && slots_[slot]->generation == generation;
    }
    /// Runs a once-only callback moved out of its slot, putting it back when the
    /// callback did not replace it.
    void RunOnce(uint32_t slot, std::function<void()> TweenCore::*which);
    void EnsureInstalled();

    std::vector<std::unique_ptr<TweenCore>> slots_;
    std::vector<uint32_t> free_, active_, graveyard_;
    int liveTopLevel_ = 0;
    bool updating_ = false;
    bool installed_ = false;
};

}  // namespace Engine::detail
