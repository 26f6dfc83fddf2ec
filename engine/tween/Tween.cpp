/*
 * Turns the public tween calls into edits of TweenCore records held by the TweenManager. A handle
 * is only a slot and a generation, looked up on each call, so calls on a finished tween change
 * nothing and queries return defaults. The factories wrap a getter, a setter and an end value in a
 * ValueChannel, which fixes its range in Capture and writes values in Apply. A sequence is a core
 * without a channel that keeps items on a timeline; it is put together before it starts, and the
 * tweens nested in it are no longer controlled one by one.
 */
#include "engine/tween/Tween.h"

#include <type_traits>

#include "engine/scene/Transform.h"
#include "engine/tween/internal/TweenManager.h"

namespace Engine {
namespace {

using detail::TweenCore;
using detail::TweenManager;

TweenManager& Manager() { return TweenManager::Get(); }

template <typename T>
T Offset(const T& start, const T& by) {
    // Rotations combine by multiplication, so `by` is applied in the start's own axes.
    if constexpr (std::is_same_v<T, Quaternion>) return start * by;
    else return start + by;
}

template <typename T>
T Blend(const T& start, const T& end, float eased, int cycle) {
    // `cycle` adds whole spans on top of the eased part: from 0 to 10 with cycle 2 and eased 0.5
    // the result is 25. Rotations ignore it.
    if constexpr (std::is_same_v<T, Quaternion>) {
        (void)cycle;
        // Unclamped, because Back and Elastic eases go below 0 and above 1.
        return Quaternion::SlerpUnclamped(start, end, eased);
    } else if constexpr (std::is_same_v<T, int>) {
        // The sum is made in float and rounded once: 0 to 10 at 0.26 is 2.6, so 3. Integers beyond
        // 2^24 lose precision on the way.
        return Mathf::RoundToInt(static_cast<float>(start) + static_cast<float>(end - start) * (cycle + eased));
    } else {
        return start + (end - start) * (static_cast<float>(cycle) + eased);
    }
}

// Animates one value of type T and hides T from the untyped core. Each Apply computes from the
// captured start and end, not from the current value, so rounding errors do not add up, and a
// change made to the value from outside is overwritten by the next Apply.
template <typename T>
class ValueChannel final : public detail::TweenChannel {
public:
    using Adjust = void (*)(T& start, T& end);
    ValueChannel(std::function<T()> get, std::function<void(T)> set, T to, Adjust adjust = nullptr)
        : get_(std::move(get)), set_(std::move(set)), to_(to), adjust_(adjust) {}

    void Capture(bool relative) override {
        // A value given with From takes the place of the getter, which is then not called.
        start_ = hasFrom_ ? from_ : get_();
        // to_ itself stays unchanged, so another Capture can work out the end again from a new
        // start. Relative, a start of 2 and a to_ of 3 end at 5.
        end_ = relative ? Offset(start_, to_) : to_;
        // A relative target is an amount, not a place, and is kept whole: a turn by 270 degrees
        // must not become one by -90.
        if (adjust_ && !relative) adjust_(start_, end_);
    }
    void Apply(float eased, int cycle) override { set_(Blend(start_, end_, eased, cycle)); }
    bool SetFrom(std::type_index type, const void* value) override {
        // Must come before the cast, since `value` carries no type of its own.
        if (type != std::type_index(typeid(T))) return false;
        from_ = *static_cast<const T*>(value);
        hasFrom_ = true;
        return true;
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T to_{}, from_{}, start_{}, end_{};
    bool hasFrom_ = false;
    Adjust adjust_;
};

template <typename T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T to, float duration, Object* target = nullptr,
           typename ValueChannel<T>::Adjust adjust = nullptr) {
    // The manager takes over the channel and with it the getter and setter; whatever these capture
    // must stay valid for as long as the tween runs.
    return Manager().Make(std::make_unique<ValueChannel<T>>(std::move(get), std::move(set), to, adjust), duration,
                          target);
}

// Null when the handle no longer names a live tween. Callers test for that and look the core up
// anew in each call instead of keeping the pointer.
TweenCore* Core(const Tween& handle, uint32_t slot, uint32_t generation) {
    return Manager().Find(handle, slot, generation);
}

/// Euler targets of RotateMode::Fast: each axis turns the shorter way.
void ShortestEuler(Vector3& start, Vector3& end) {
    // From 350 to 10 the difference is +20, so the end becomes 370 and the axis turns 20 degrees
    // forward instead of 340 back.
    for (int axis = 0; axis < 3; ++axis) end[axis] = start[axis] + Mathf::DeltaAngle(start[axis], end[axis]);
}

}  // namespace

// ---- Tween --------------------------------------------------------------------

#define TWEEN_CORE(name) TweenCore* name = Core(*this, slot_, generation_)

bool Tween::IsActive() const { return Core(*this, slot_, generation_) != nullptr; }

bool Tween::IsPlaying() const {
    TWEEN_CORE(c);
    if (!c) return false;
    // A nested tween follows its parent, so the parent's flag decides and its own is not read.
    if (c->parent >= 0) return !Manager().At(static_cast<uint32_t>(c->parent)).paused;
    return !c->paused;
}

float Tween::Duration(bool includeLoops) const {
    TWEEN_CORE(c);
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    // Endless loops give -1. Otherwise a tween of 2 s with 3 loops gives 6; the delay is not
    // counted.
    return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops < 1 ? 1 : c->loops);
}

float Tween::Elapsed() const {
    TWEEN_CORE(c);
    return c ? static_cast<float>(c->elapsed) : 0.0f;
}

int Tween::CompletedLoops() const {
    TWEEN_CORE(c);
    return c ? c->completedLoops : 0;
}

// Like the other setters, this does nothing on a dead handle and still returns the handle, so a
// chain of calls can go on.
Tween& Tween::SetEase(Ease ease) {
    if (TWEEN_CORE(c)) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Written as a test for > 0 so that NaN becomes 0 too, not just negative values.
    if (TWEEN_CORE(c)) c->delay = seconds > 0 ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TWEEN_CORE(c)) {
        // Every negative count becomes -1, endless, and 0 becomes 1, so a count of 0 is never
        // stored here.
        c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (TWEEN_CORE(c)) c->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (TWEEN_CORE(c)) c->relative = relative;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    if (TWEEN_CORE(c)) {
        c->target = target;
        // Taken together with the pointer so that both describe the same object; a null target
        // clears both.
        c->life = target ? target->LifeBlock() : nullptr;
    }
    return *this;
}

namespace {
template <typename T>
void SetFrom(const Tween& t, uint32_t slot, uint32_t generation, const T& value) {
    // A sequence has no channel, so From leaves it unchanged.
    if (TweenCore* c = Core(t, slot, generation); c && c->channel) c->channel->SetFrom(typeid(T), &value);
}
}  // namespace

// The overload picks the type, and the channel accepts only its own: From(1) passes an int and
// leaves a float tween as it was, while From(1.0f) sets its start.
Tween& Tween::From(float value) { SetFrom(*this, slot_, generation_, value); return *this; }
Tween& Tween::From(int value) { SetFrom(*this, slot_, generation_, value); return *this; }
Tween& Tween::From(const Vector2& value) { SetFrom(*this, slot_, generation_, value); return *this; }
Tween& Tween::From(const Vector3& value) { SetFrom(*this, slot_, generation_, value); return *this; }
Tween& Tween::From(const Color& value) { SetFrom(*this, slot_, generation_, value); return *this; }
Tween& Tween::From(const Quaternion& value) { SetFrom(*this, slot_, generation_, value); return *this; }

// There is one callback of each kind: a second call replaces the first, and an empty function
// removes it.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (TWEEN_CORE(c)) c->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TWEEN_CORE(c)) c->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TWEEN_CORE(c)) c->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (TWEEN_CORE(c)) c->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // A nested tween belongs to its sequence, so this call and the four below act only on tweens
    // without a parent.
    if (TWEEN_CORE(c); c && c->parent < 0) Manager().Kill(slot_, complete);
}

void Tween::Complete(bool withCallbacks) {
    if (TWEEN_CORE(c); c && c->parent < 0) Manager().Complete(slot_, withCallbacks);
}

void Tween::Pause() {
    if (TWEEN_CORE(c); c && c->parent < 0) c->paused = true;
}

void Tween::Play() {
    if (TWEEN_CORE(c); c && c->parent < 0) c->paused = false;
}

void Tween::Restart() {
    if (TWEEN_CORE(c); c && c->parent < 0) {
        // Only a request: the core is not rewound here, so Elapsed keeps its old value right after
        // the call. Clearing the pause lets a paused tween run again.
        c->restartPending = true;
        c->paused = false;
    }
}

// ---- Sequence -----------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
    TWEEN_CORE(c);
    // The tween begins where the timeline ends now, after everything added so far.
    if (c && tween.IsActive()) Manager().Nest(slot_, tween.slot_, c->timeline);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    TWEEN_CORE(c);
    // lastAt is where the latest addition begins, not where it ends. After AppendInterval(1) on a
    // timeline of 2 s, a joined tween starts at 2, together with the gap, and not at 3.
    if (c && tween.IsActive()) Manager().Nest(slot_, tween.slot_, c->lastAt);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    TWEEN_CORE(c);
    if (c && tween.IsActive()) Manager().Nest(slot_, tween.slot_, atSeconds > 0 ? atSeconds : 0.0f);
    return *this;
}

namespace {
void ShiftItems(TweenCore& c, float by) {
    for (auto& item : c.items) item.at += by;
    c.timeline += by;
    // A sequence's duration must follow its timeline, so the two are changed together wherever
    // items are added or moved.
    c.duration = c.timeline;
}
}  // namespace

Sequence& Sequence::Prepend(Tween tween) {
    TWEEN_CORE(c);
    TweenCore* child = Core(tween, tween.slot_, tween.generation_);
    // All conditions are tested before anything moves; shifting the items for a tween that cannot
    // be nested would leave a gap at the front.
    if (!c || !child || child->parent >= 0 || child->started || c->started) return *this;
    // Makes room for the child's whole span: with a span of 2, items at 0 and 1 move to 2 and 3,
    // and the child then goes in at 0.
    ShiftItems(*c, TweenManager::Span(*child));
    Manager().Nest(slot_, tween.slot_, 0);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // For a dead handle the 0 does not matter, as InsertCallback looks the core up again and
    // returns.
    return InsertCallback(Core(*this, slot_, generation_) ? Core(*this, slot_, generation_)->timeline : 0.0f,
                          std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    TWEEN_CORE(c);
    // An empty function is dropped here, since calling it later would throw.
    if (!c || !callback || c->started) return *this;
    TweenCore::Item item;
    item.at = atSeconds > 0 ? atSeconds : 0.0f;
    item.callback = std::move(callback);
    c->lastAt = item.at;
    // The timeline only grows: on one of 3 s, a callback at 5 extends it to 5, while one at 1
    // leaves it at 3.
    c->timeline = std::max(c->timeline, item.at);
    c->duration = c->timeline;
    c->items.push_back(std::move(item));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TWEEN_CORE(c); c && !c->started && seconds > 0) {
        // A gap needs no item; it is enough to move the end, where the next Append starts.
        c->lastAt = c->timeline;
        c->timeline += seconds;
        c->duration = c->timeline;
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (TWEEN_CORE(c); c && !c->started && seconds > 0) ShiftItems(*c, seconds);
    return *this;
}

#undef TWEEN_CORE

// ---- Tweens -------------------------------------------------------------------

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return Make<float>(std::move(getter), std::move(setter), to, duration);
}
Tween Tweens::ToInt(std::function<int()> getter, std::function<void(int)> setter, int to, float duration) {
    return Make<int>(std::move(getter), std::move(setter), to, duration);
}
Tween Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to, float duration) {
    return Make<Vector2>(std::move(getter), std::move(setter), to, duration);
}
Tween Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration) {
    return Make<Vector3>(std::move(getter), std::move(setter), to, duration);
}
Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
    return Make<Color>(std::move(getter), std::move(setter), to, duration);
}
Tween Tweens::To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion to,
                 float duration) {
    return Make<Quaternion>(std::move(getter), std::move(setter), to, duration);
}

Tween Tweens::Move(Transform* t, Vector3 to, float duration) {
    if (!t) return {};
    // The lambdas hold the bare pointer, so the transform is passed as the target too;
    // Tweens::Kill and IsTweening go by that object. The other transform tweens do the same.
    return Make<Vector3>([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, duration, t);
}

Tween Tweens::LocalMove(Transform* t, Vector3 to, float duration) {
    if (!t) return {};
    return Make<Vector3>([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to,
                         duration, t);
}

Tween Tweens::LocalMoveAxis(Transform* t, int axis, float to, float duration) {
    // The axis is an index: 0 for x, 1 for y, 2 for z.
    if (!t || axis < 0 || axis > 2) return {};
    return Make<float>([t, axis] { return t->localPosition()[axis]; },
                       [t, axis](float v) {
                           // The position is read afresh for each write and only one part
                           // replaced, so tweens on different axes of one transform can run side
                           // by side.
                           Vector3 p = t->localPosition();
                           p[axis] = v;
                           t->SetLocalPosition(p);
                       },
                       to, duration, t);
}

Tween Tweens::Scale(Transform* t, Vector3 to, float duration) {
    if (!t) return {};
    return Make<Vector3>([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, duration,
                         t);
}

Tween Tweens::Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to, to, to), duration); }

Tween Tweens::Rotate(Transform* t, Quaternion to, float duration) {
    if (!t) return {};
    return Make<Quaternion>([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, to, duration,
                            t);
}

Tween Tweens::LocalRotate(Transform* t, Quaternion to, float duration) {
    if (!t) return {};
    return Make<Quaternion>([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, to,
                            duration, t);
}

Tween Tweens::LocalRotate(Transform* t, Vector3 eulerTo, float duration, RotateMode mode) {
    if (!t) return {};
    // Working in Euler angles keeps turns that a quaternion cannot tell apart. From 0 to 270, Fast
    // goes to -90 the short way; in another mode the end stays 270 and the long way is taken.
    return Make<Vector3>([t] { return t->localEulerAngles(); }, [t](Vector3 e) { t->SetLocalEulerAngles(e); },
                         eulerTo, duration, t, mode == RotateMode::Fast ? &ShortestEuler : nullptr);
}

Sequence Tweens::NewSequence() {
    // Starts as a core with no channel and no length; the items added later give it its duration.
    // The Sequence returned names the same core as the Tween made here.
    Tween made = Manager().Make(nullptr, 0, nullptr);
    return Sequence(made.slot_, made.generation_);
}

int Tweens::Kill(const Object* target, bool complete) { return Manager().KillTarget(target, complete); }
int Tweens::KillAll(bool complete) { return Manager().KillAll(complete); }
bool Tweens::IsTweening(const Object* target) { return Manager().IsTweening(target); }
int Tweens::ActiveCount() { return Manager().ActiveCount(); }
void Tweens::Reserve(int tweens) { Manager().Reserve(tweens); }

}  // namespace Engine
