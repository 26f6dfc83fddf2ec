/*
 * Plays tweens out of one pool of slots. Update, run in the tween phase, steps the top-level
 * tweens in creation order. Step waits out the delay, captures the start values, moves the clock
 * and hands the time to Goto, which turns it into a loop and an eased progress for the channel or,
 * in a sequence, for the children. Callbacks run in the middle of this and may kill the tween, so
 * the code after them checks Alive against a saved generation. Death has two stages: Drop marks
 * the slot dead at once, and FlushGraveyard frees it when an update ends.
 */
#include "engine/tween/internal/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

namespace Engine::detail {
namespace {

// Absorbs rounding in summed frame times: ten steps of 0.7f add up to about 6.9999999, and a 7 s
// tween must still end on the tenth.
constexpr double kEpsilon = 1e-6;

void ResetManager() { TweenManager::Get().Reset(); }

/// Total seconds of a tween's loops after its delay (one loop when endless).
double PlayLength(const TweenCore& c) {
    // A loop count of 0 plays once, like 1.
    return c.loops < 0 ? c.duration : static_cast<double>(c.duration) * std::max(c.loops, 1);
}

}  // namespace

TweenManager& TweenManager::Get() {
    static TweenManager manager;
    static bool subscribed = false;
    // One subscription is enough, because Reset empties the static manager and does not replace
    // it.
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetManager));
    }
    return manager;
}

// Reset clears the flag, so the first tween made after a reset registers Update again.
void TweenManager::EnsureInstalled() {
    if (installed_) return;
    installed_ = true;
    Runtime::Instance().AddSystem(FramePhase::Tweens, [this] { Update(); });
}

void TweenManager::Reserve(int count) {
    slots_.reserve(count);
    active_.reserve(count);
    graveyard_.reserve(count);
    free_.reserve(count);
    while (static_cast<int>(slots_.size()) < count) {
        free_.push_back(static_cast<uint32_t>(slots_.size()));
        slots_.push_back(std::make_unique<TweenCore>());
    }
}

void TweenManager::Reset() {
    slots_.clear();
    free_.clear();
    active_.clear();
    graveyard_.clear();
    liveTopLevel_ = 0;
    updating_ = false;
    installed_ = false;
}

uint32_t TweenManager::Allocate() {
    if (!free_.empty()) {
        uint32_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // Growing slots_ moves only the pointers, so TweenCore references held across callbacks that
    // make tweens stay valid.
    slots_.push_back(std::make_unique<TweenCore>());
    return static_cast<uint32_t>(slots_.size() - 1);
}

Tween TweenManager::Make(std::unique_ptr<TweenChannel> channel, float duration, Object* target) {
    EnsureInstalled();
    uint32_t slot = Allocate();
    TweenCore& c = *slots_[slot];
    // The generation outlives the wipe, otherwise handles to the slot's previous tween would match
    // the new one.
    uint32_t generation = c.generation;
    c = TweenCore{};
    c.generation = generation;
    c.live = true;
    c.sequence = channel == nullptr;
    c.channel = std::move(channel);
    c.duration = std::max(duration, 0.0f);
    if (target) {
        // The life block tells Step when the target is gone; the raw pointer is only compared,
        // never followed.
        c.life = target->LifeBlock();
        c.target = target;
    }
    c.bornFrame = Time::frameCount();
    active_.push_back(slot);
    ++liveTopLevel_;
    return Tween(slot, generation);
}

TweenCore* TweenManager::Find(const Tween&, uint32_t slot, uint32_t generation) {
    if (generation == 0 || slot >= slots_.size() || !Alive(slot, generation)) return nullptr;
    return slots_[slot].get();
}

// Two loops of 2 s after a 0.5 s delay span 4.5 s; an endless tween counts as one loop.
float TweenManager::Span(const TweenCore& c) { return c.delay + static_cast<float>(PlayLength(c)); }

void TweenManager::RunOnce(uint32_t slot, std::function<void()> TweenCore::*which) {
    TweenCore& c = *slots_[slot];
    if (!(c.*which)) return;
    // Moved to a local so that the callback can set a new one without destroying the function that
    // is running. It is put back afterwards so that a restart or the next sequence loop can run it
    // again.
    std::function<void()> callback = std::move(c.*which);
    c.*which = nullptr;
    uint32_t generation = c.generation;
    Runtime::Guard("tween callback", callback);
    // The slot is never recycled while callbacks can run, so `c` is still valid.
    if (c.generation == generation && !(c.*which)) c.*which = std::move(callback);
}

void TweenManager::Start(uint32_t slot) {
    TweenCore& c = *slots_[slot];
    // Set first, so that the start values are captured once and later restarts reuse them.
    c.started = true;
    if (c.channel) c.channel->Capture(c.relative);
    RunOnce(slot, &TweenCore::onStart);
}

void TweenManager::Goto(uint32_t slot, double time) {
    TweenCore& c = *slots_[slot];
    const double length = PlayLength(c);
    if (c.loops >= 0) time = std::clamp(time, 0.0, length);
    int loop = 0;
    double local = 1;
    if (c.duration > 0) {
        // With a 2 s duration and two Yoyo loops, time 3 gives loop 1 and local 0.5. Time 4 gives
        // loop 2, which is past the last, so it becomes loop 1 with local 1: played backwards,
        // that is the start value.
        loop = static_cast<int>(std::floor(time / c.duration + kEpsilon));
        local = time / c.duration - loop;
        if (local < kEpsilon) local = 0;
        if (c.loops >= 0 && loop >= std::max(c.loops, 1)) {
            loop = std::max(c.loops, 1) - 1;
            local = 1;
        }
    } else {
        // Without a duration there is nothing to divide by: local stays 1 and the last loop is
        // taken at once.
        loop = std::max(c.loops, 1) - 1;
    }
    c.completedLoops = loop;
    const bool forward = !(c.loopType == LoopType::Yoyo && loop % 2 == 1);
    // Yoyo reverses the progress before easing, so the way back retraces the same curve.
    const float progress = static_cast<float>(forward ? local : 1 - local);
    const Ease ease = c.sequence && c.ease == Ease::Unset ? Ease::Linear : c.ease;
    const float eased = EvaluateEase(ease, progress);
    if (c.sequence) {
        GotoSequence(slot, eased * c.duration, loop);
    } else {
        // Incremental loops shift by the whole difference each time: from 0 to 10, loop 2 at eased
        // 0.5 writes 25.
        c.channel->Apply(eased, c.loopType == LoopType::Incremental ? loop : 0);
    }
}

void TweenManager::GotoSequence(uint32_t slot, float time, int loop) {
    TweenCore& seq = *slots_[slot];
    const uint32_t generation = seq.generation;
    // Children that start later than `time` go back to their start first, last
    // first, so that earlier children win where they animate the same value.
    for (size_t k = seq.items.size(); k-- > 0;) {
        const TweenCore::Item& item = seq.items[k];
        if (item.callback) continue;
        TweenCore& child = *slots_[item.child];
        if (child.started && time < item.at + child.delay) Goto(item.child, 0);
    }
    for (size_t k = 0; k < seq.items.size(); ++k) {
        TweenCore::Item& item = seq.items[k];
        if (item.callback) {
            // Tests for reached, not for equal, so a long frame that jumps over the item still
            // runs it. The loop is recorded before the call, so a callback that completes the
            // sequence does not run itself again in that loop.
            if (time + kEpsilon >= item.at && item.firedLoop != loop) {
                item.firedLoop = loop;
                Runtime::Guard("tween callback", item.callback);
                if (!Alive(slot, generation)) return;
            }
            continue;
        }
        const uint32_t childSlot = item.child;
        TweenCore& child = *slots_[childSlot];
        if (child.life && !child.life->object) continue;
        const double local = static_cast<double>(time) - item.at - child.delay;
        if (local < -kEpsilon) continue;
        if (!child.started) {
            Start(childSlot);
            if (!Alive(slot, generation)) return;
        }
        const double length = PlayLength(child);
        // A child past its end is held there: placed at 1 s with a length of 2 s, at time 4 it has
        // local 3, cut to 2. It is still written at each step, so where two begun children animate
        // the same value, the later item wins.
        child.elapsed = std::min(std::max(local, 0.0), length);
        Goto(childSlot, child.elapsed);
        if (child.onUpdate) Runtime::Guard("tween callback", child.onUpdate);
        if (!Alive(slot, generation)) return;
        if (local + kEpsilon >= length && child.completedInLoop != loop) {
            child.completedInLoop = loop;
            RunOnce(childSlot, &TweenCore::onComplete);
            if (!Alive(slot, generation)) return;
        }
    }
}

void TweenManager::Step(uint32_t slot, float dt, int64_t frame) {
    TweenCore& c = *slots_[slot];
    const uint32_t generation = c.generation;
    // Comes before anything that could call the getter or setter on a destroyed object.
    if (c.life && !c.life->object) {
        Drop(slot, false);
        return;
    }
    if (c.bornFrame == frame) dt = 0;
    if (c.restartPending) {
        c.restartPending = false;
        // The delay is waited out again, but started stays true, so OnStart does not run a second
        // time.
        c.waited = c.elapsed = 0;
        for (auto& item : c.items) {
            item.firedLoop = -1;
            if (!item.callback) slots_[item.child]->completedInLoop = -1;
        }
        dt = 0;  // the start values captured first are kept
    }
    double advance = dt;
    if (c.waited < c.delay) {
        c.waited += dt;
        if (c.waited + kEpsilon < c.delay) return;
        // Time beyond the delay is played, not lost: with a delay of 0.5, 0.45 waited and a 0.1
        // frame, the tween advances 0.05.
        advance = std::max(0.0, c.waited - c.delay);
    }
    if (!c.started) {
        Start(slot);
        if (!Alive(slot, generation)) return;
    }
    c.elapsed += advance;
    Goto(slot, c.elapsed);
    if (!Alive(slot, generation)) return;
    if (c.onUpdate) Runtime::Guard("tween callback", c.onUpdate);
    if (!Alive(slot, generation)) return;
    if (c.loops >= 0 && c.elapsed + kEpsilon >= PlayLength(c)) Finish(slot, true);
}

void TweenManager::Finish(uint32_t slot, bool withCallbacks) {
    TweenCore& c = *slots_[slot];
    const uint32_t generation = c.generation;
    c.completedLoops = c.loops < 0 ? c.completedLoops + 1 : std::max(c.loops, 1);
    if (withCallbacks) {
        // OnComplete runs while the tween is still live, so it can restart it; a pending restart
        // then keeps it from being dropped.
        RunOnce(slot, &TweenCore::onComplete);
        if (!Alive(slot, generation) || c.restartPending) return;
    }
    Drop(slot, true);
}

void TweenManager::Drop(uint32_t slot, bool runOnKill) {
    TweenCore& c = *slots_[slot];
    if (!c.live) return;
    c.live = false;
    // Handles go stale here, before OnKill runs. Zero is skipped on wraparound because it marks a
    // handle that was never made.
    if (++c.generation == 0) c.generation = 1;
    if (c.parent < 0) --liveTopLevel_;
    for (auto& item : c.items)
        if (!item.callback) Drop(item.child, false);
    graveyard_.push_back(slot);
    if (runOnKill && c.onKill) {
        std::function<void()> callback = std::move(c.onKill);
        c.onKill = nullptr;
        Runtime::Guard("tween callback", callback);
    }
}

void TweenManager::Kill(uint32_t slot, bool complete) {
    if (complete) {
        Complete(slot, true);
        // Finish has normally dropped the tween already; one that OnComplete restarted is left to
        // play.
        if (slots_[slot]->live && !slots_[slot]->restartPending) Drop(slot, true);
    } else {
        Drop(slot, true);
    }
}

void TweenManager::Complete(uint32_t slot, bool withCallbacks) {
    TweenCore& c = *slots_[slot];
    const uint32_t generation = c.generation;
    if (!c.started) {
        c.waited = c.delay;
        if (withCallbacks) {
            Start(slot);
            if (!Alive(slot, generation)) return;
        } else {
            c.started = true;
            // Goto needs captured values even when OnStart is to be skipped.
            if (c.channel) c.channel->Capture(c.relative);
        }
    }
    if (c.loops < 0) {
        c.elapsed = c.duration > 0 ? (std::floor(c.elapsed / c.duration + kEpsilon) + 1) * c.duration : 0;
    } else {
        c.elapsed = PlayLength(c);
    }
    Goto(slot, c.elapsed);
    if (!Alive(slot, generation)) return;
    Finish(slot, withCallbacks);
}

bool TweenManager::Nest(uint32_t sequence, uint32_t child, float at) {
    TweenCore& seq = *slots_[sequence];
    TweenCore& c = *slots_[child];
    // A sequence that is itself nested takes no more children, since its parent's timeline was
    // worked out from its length at that time.
    if (sequence == child || c.parent >= 0 || c.started || seq.started || seq.parent >= 0) {
        Debug::LogWarning("Tween: only a new, unplayed tween can be placed in a sequence that has not started");
        return false;
    }
    c.parent = static_cast<int>(sequence);
    --liveTopLevel_;
    TweenCore::Item item;
    item.at = at;
    item.child = child;
    seq.items.push_back(std::move(item));
    // A child with a span of 4.5 s placed at 1 stretches the timeline to at least 5.5 s.
    seq.timeline = std::max(seq.timeline, at + Span(c));
    seq.duration = seq.timeline;
    seq.lastAt = at;
    return true;
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    // Null would otherwise match the tweens that have no target.
    if (!target) return 0;
    int count = 0;
    // Goes by index because callbacks run by Kill may make tweens, and growing active_ would
    // invalidate iterators.
    for (size_t i = 0; i < active_.size(); ++i) {
        uint32_t slot = active_[i];
        TweenCore& c = *slots_[slot];
        if (!c.live || c.parent >= 0 || c.target != target) continue;
        Kill(slot, complete);
        ++count;
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        uint32_t slot = active_[i];
        if (!slots_[slot]->live || slots_[slot]->parent >= 0) continue;
        Kill(slot, complete);
        ++count;
    }
    return count;
}

bool TweenManager::IsTweening(const Object* target) const {
    for (uint32_t slot : active_) {
        const TweenCore& c = *slots_[slot];
        if (c.live && c.parent < 0 && c.target == target && target) return true;
    }
    return false;
}

void TweenManager::Compact() {
    // Nested tweens leave the list too, as their sequence drives them.
    auto dead = [this](uint32_t slot) { return !slots_[slot]->live || slots_[slot]->parent >= 0; };
    active_.erase(std::remove_if(active_.begin(), active_.end(), dead), active_.end());
}

void TweenManager::FlushGraveyard() {
    for (uint32_t slot : graveyard_) {
        TweenCore& c = *slots_[slot];
        const uint32_t generation = c.generation;
        c = TweenCore{};
        c.generation = generation;
        free_.push_back(slot);
    }
    graveyard_.clear();
}

void TweenManager::Update() {
    // A nested update would free slots whose callbacks are still running.
    if (updating_) return;
    updating_ = true;
    Compact();
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    const int64_t frame = Time::frameCount();
    // Tweens made by callbacks of this update land past `count` and wait for the next frame.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = active_[i];
        TweenCore& c = *slots_[slot];
        if (!c.live || c.parent >= 0 || c.paused) continue;
        Step(slot, c.unscaled ? unscaled : scaled, frame);
    }
    // Must come before the flush: a freed slot still listed here would be listed twice once it is
    // reused, and stepped twice a frame.
    Compact();
    FlushGraveyard();
    updating_ = false;
}

}  // namespace Engine::detail
