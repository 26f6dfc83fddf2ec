#pragma once
// The tween facility: values animated over time, and sequences of them.
//
//   Tween t = Tweens::Scale(icon->transform(), 1.25f, 0.5f)
//                 .SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo)
//                 .OnComplete([this] { Pulse(); });
//
// A Tween is a small handle to a tween owned by the facility: copy it freely.
// Once the tween is killed or has completed, every handle to it reports
// IsActive() false and the operations on it do nothing, so a holder never has
// to clear its handle (OnKill still runs for those that do).
//
// Timing. Tweens advance in the tween phase of the frame (see Runtime.h), by
// the scaled frame time, or by the unscaled one after SetUnscaled(). A tween's
// clock starts in the frame it was made: its first update applies its start
// and later frames add their frame time, so a 1 s tween made in frame N ends in
// the frame whose time is 1 s later. A tween made inside the tween phase (for
// example from an OnComplete) takes its first step in the next frame, so a tween
// of zero duration that restarts itself from its own completion runs once per
// frame instead of recursing. Durations of zero or less end at the first
// update after the delay.
//
// Start values. Unless From() was given, the start value is read from the
// target when the tween starts (after its delay), not when it is made.
//
// Callbacks, in order: OnStart (once, after the delay), OnUpdate (every
// applied step), OnComplete (the end was reached, or Complete()), OnKill (the
// tween is gone, for any reason but its target's death). A tween whose target
// object was destroyed is dropped at its next update without callbacks (its
// callbacks may belong to the destroyed object). Options set after a tween has
// started apply from then on.
//
// A tween placed in a sequence belongs to it: its own controls then do nothing
// and its callbacks run as the sequence reaches it.
//
// Main thread only. Everything is dropped without callbacks at Runtime::Reset.

#include <cstdint>
#include <functional>
#include <typeindex>

#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Object;
class Transform;
class RectTransform;
class CanvasGroup;
class Graphic;
class Image;
class AudioSource;

namespace detail {
class TweenManager;
}

enum class LoopType { Restart, Yoyo, Incremental };
/// Euler rotations: Fast turns the shortest way per axis; FastBeyond360 turns
/// exactly by the difference of the angles (720 degrees is two turns).
enum class RotateMode { Fast, FastBeyond360 };

class Tween {
public:
    Tween() = default;

    /// Made, and neither killed nor completed.
    bool IsActive() const;
    /// Active and not paused (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    /// Seconds of one loop, or of all loops (-1 when they are endless); 0 when inactive.
    float Duration(bool includeLoops = true) const;
    /// Seconds played since the delay ended (all loops); 0 when inactive.
    float Elapsed() const;
    /// Loops completed so far.
    int CompletedLoops() const;

    // ---- options (each returns the tween for chaining) ----
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    /// loops: 1 plays once, -1 forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Unscaled frame time instead of scaled time.
    Tween& SetUnscaled(bool unscaled = true);
    /// The end value is an offset from the start value.
    Tween& SetRelative(bool relative = true);
    /// The object the tween animates: kills by target find it, and its death drops the tween.
    Tween& SetTarget(Object* target);
    /// An explicit start value; ignored when its type is not the tween's value type.
    Tween& From(float value);
    Tween& From(int value);
    Tween& From(const Vector2& value);
    Tween& From(const Vector3& value);
    Tween& From(const Color& value);
    Tween& From(const Quaternion& value);

    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // ---- control ----
    /// Removes the tween; with `complete` it first jumps to its end and runs OnComplete.
    void Kill(bool complete = false);
    /// Jumps to the end (of the current loop when loops are endless: then the
    /// tween ends there), runs OnComplete when asked, then OnKill. Sequences run
    /// the callbacks they pass on the way.
    void Complete(bool withCallbacks = true);
    void Pause();
    void Play();
    /// Plays again from the start values first captured; takes effect at the next update.
    void Restart();

    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween&) const = default;

protected:
    friend class Tweens;
    friend class Sequence;
    friend class detail::TweenManager;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0: never made
};

/// A timeline of tweens, callbacks and intervals played as one tween. The
/// timeline runs linearly unless SetEase is called on the sequence.
class Sequence : public Tween {
public:
    Sequence() = default;
    /// Adds `tween` at the end of the timeline (after its own delay).
    Sequence& Append(Tween tween);
    /// Plays `tween` at the start of the last appended item.
    Sequence& Join(Tween tween);
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& Prepend(Tween tween);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);

private:
    friend class Tweens;
    using Tween::Tween;
};

/// Tween options as designer data ("Engine.TweenSettings").
struct TweenSettings {
    float duration = 0.5f;
    float delay = 0;
    Ease ease = Ease::Unset;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;

    /// Sets delay, ease, loops and time base on `tween` (the duration is given when it is made).
    Tween& ApplyTo(Tween& tween) const {
        return tween.SetDelay(delay).SetEase(ease).SetLoops(loops, loopType).SetUnscaled(unscaled);
    }
};

/// Makes tweens and acts on all of them.
class Tweens {
public:
    // ---- values through a getter and a setter ----
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    /// Integer values (steps rounded halves-to-even). A separate name, so that a
    /// float tween written with an integer literal is never taken for one.
    static Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int to, float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to, float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration);
    static Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion to,
                    float duration);

    // ---- transforms (the target is the transform) ----
    static Tween Move(Transform* transform, Vector3 to, float duration);
    static Tween LocalMove(Transform* transform, Vector3 to, float duration);
    /// One axis of the local position (0 x, 1 y, 2 z).
    static Tween LocalMoveAxis(Transform* transform, int axis, float to, float duration);
    static Tween Scale(Transform* transform, Vector3 to, float duration);
    static Tween Scale(Transform* transform, float to, float duration);
    static Tween Rotate(Transform* transform, Quaternion to, float duration);
    static Tween LocalRotate(Transform* transform, Quaternion to, float duration);
    static Tween LocalRotate(Transform* transform, Vector3 eulerTo, float duration,
                             RotateMode mode = RotateMode::Fast);
    static Tween AnchorPos(RectTransform* rect, Vector2 to, float duration);
    static Tween AnchorPosY(RectTransform* rect, float to, float duration);

    // ---- UI and audio (the target is the component) ----
    static Tween Fade(CanvasGroup* group, float to, float duration);
    static Tween Fade(Graphic* graphic, float to, float duration);
    static Tween ColorTo(Graphic* graphic, Color to, float duration);
    static Tween FillAmount(Image* image, float to, float duration);
    static Tween Volume(AudioSource* source, float to, float duration);

    static Sequence NewSequence();

    /// Kills every top-level tween whose target is `target`; returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    /// Top-level tweens and sequences alive now.
    static int ActiveCount();
    /// Pre-sizes the pools (benchmarks, loading screens).
    static void Reserve(int tweens);
};

}  // namespace Engine
