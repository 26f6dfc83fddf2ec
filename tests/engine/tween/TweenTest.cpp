/*
 * Checks tweens, sequences and easing functions in a test world whose clock moves 1/60 s per
 * frame, so 30 steps are half a second. Tweens read and write plain floats or transforms through
 * the world's frames, and callbacks leave their names in a journal. Each test creates its tweens
 * between frames, steps a known number of frames, then compares the value, the handle's state and
 * the order of the journal with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tween.h"

namespace {

using namespace Engine;

/// A float with a getter/setter tween on it, and a journal of callbacks.
class Tweening : public ::testing::Test {
protected:
    TestWorld world;
    float value = 0;
    std::vector<std::string> journal;

    // The closures keep a pointer to the fixture, and the start value is fetched through the
    // getter, not passed in. What `value` holds when the tween starts therefore decides its path.
    Tween FloatTo(float to, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, to, duration);
    }
    // The lambdas copy the name because the reference ends with this call, while the callbacks run
    // in later frames.
    void Record(Tween& t, const std::string& name) {
        t.OnStart([this, name] { journal.push_back(name + ".start"); })
            .OnComplete([this, name] { journal.push_back(name + ".complete"); })
            .OnKill([this, name] { journal.push_back(name + ".kill"); });
    }
};

TEST_F(Tweening, LinearTweenFollowsTheClockAndEndsOnItsLastFrame) {
    Tween t = FloatTo(10, 1).SetEase(Ease::Linear);
    world.Step(30);  // made between frames: each later frame adds its 1/60 s
    EXPECT_NEAR(value, 5, 1e-3);
    // 59 of the 60 frames are done: the tween has to be active still, and the next frame must land
    // exactly on the end value.
    world.Step(29);
    EXPECT_TRUE(t.IsActive());
    world.Step(1);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweening, DefaultEaseIsOutQuad) {
    FloatTo(1, 1);
    world.Step(30);  // half way
    // OutQuad at one half is 1 - (1 - 0.5)^2 = 0.75. The literal on the next line also catches an
    // error shared by the tween and EvaluateEase.
    EXPECT_NEAR(value, EvaluateEase(Ease::OutQuad, 0.5f), 1e-3);
    EXPECT_NEAR(value, 0.75f, 1e-3);
}

TEST_F(Tweening, IntegerTweenStepsThroughRoundedValues) {
    int count = 0;
    std::vector<int> seen;
    Tweens::ToInt([&] { return count; }, [&](int v) { count = v; seen.push_back(v); }, 4, 1).SetEase(Ease::Linear);
    world.Step(60);
    EXPECT_EQ(count, 4);
    // The setter runs once per frame even if the rounded value stays the same, so index 6 is the
    // seventh frame: 4 * 7/60 = 0.47 rounds to 0. One frame later 4 * 8/60 = 0.53 rounds to 1.
    EXPECT_EQ(seen[6], 0);  // t = 7/60: 0.47
    EXPECT_EQ(seen[7], 1);  // t = 8/60: 0.53
}

TEST_F(Tweening, StartValueIsReadWhenTheDelayEnds) {
    FloatTo(10, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    value = 4;
    // 20 frames are 0.33 s, still inside the delay of 0.5 s, so the tween must not have written
    // anything yet.
    world.Step(20);
    EXPECT_FLOAT_EQ(value, 4);
    value = 6;  // changed during the delay: this is the start
    world.StepSeconds(0.5f);
    EXPECT_GT(value, 6);
    // About 1.83 s have passed in all, beyond the 0.5 s delay plus 1 s duration, so the tween has
    // ended.
    world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(Tweening, ScaledTimeStopsAtTimeScaleZeroUnscaledRunsOn) {
    float unscaledValue = 0;
    Tween scaled = FloatTo(1, 0.5f);
    Tween unscaled = Tweens::To([&] { return unscaledValue; }, [&](float v) { unscaledValue = v; }, 1, 0.5f)
                         .SetUnscaled();
    Time::SetTimeScale(0);
    world.Step(60);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_FLOAT_EQ(unscaledValue, 1);
    EXPECT_FALSE(unscaled.IsActive());
    // The scaled tween has gained no time during the 60 frozen frames, so it now needs its full 30
    // frames.
    Time::SetTimeScale(1);
    world.Step(30);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweening, KillSkipsCompleteButCompleteRunsBothAndLandsOnTheEnd) {
    Tween killed = FloatTo(5, 1);
    Record(killed, "a");
    world.Step(2);
    killed.Kill();
    EXPECT_FALSE(killed.IsActive());
    EXPECT_LT(value, 5);

    Tween completed = FloatTo(5, 1);
    Record(completed, "b");
    // Completed before any frame has run. The journal still expects "b.start" first, so a tween
    // that never ran reports its start before its completion.
    completed.Complete();
    EXPECT_FLOAT_EQ(value, 5);

    Tween killedComplete = FloatTo(7, 1);
    Record(killedComplete, "c");
    killedComplete.Kill(true);
    EXPECT_FLOAT_EQ(value, 7);

    // Gives the finished tweens 100 more frames in which a late or repeated callback would show up
    // in the journal.
    world.Step(100);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.kill", "b.start", "b.complete", "b.kill", "c.start",
                                                 "c.complete", "c.kill"}));
}

TEST_F(Tweening, KillFromItsOwnCallbackIsSafe) {
    Tween t = FloatTo(1, 1);
    // The lambda uses the handle by reference and kills the tween during its own update. Three
    // frames are stepped, but the journal may hold a single kill.
    t.OnUpdate([&] { t.Kill(); });
    Record(t, "a");
    world.Step(3);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.kill"}));
}

TEST_F(Tweening, LoopsRestartYoyoAndIncremental) {
    struct Case {
        LoopType type;
        float atQuarter, atThreeQuarters, atEnd;
    };
    // Two loops of 0.5 s, linear from 0 to 1: sampled at 0.25 s, 0.75 s and 1 s.
    for (Case c : {Case{LoopType::Restart, 0.5f, 0.5f, 1}, Case{LoopType::Yoyo, 0.5f, 0.5f, 0},
                   Case{LoopType::Incremental, 0.5f, 1.5f, 2}}) {
        // The getter supplies the start, so the end value of the previous case would otherwise
        // shift this one.
        value = 0;
        FloatTo(1, 0.5f).SetEase(Ease::Linear).SetLoops(2, c.type);
        world.Step(15);
        EXPECT_NEAR(value, c.atQuarter, 1e-3);
        world.Step(30);
        EXPECT_NEAR(value, c.atThreeQuarters, 1e-3);
        world.Step(15);
        EXPECT_NEAR(value, c.atEnd, 1e-3);
    }
}

TEST_F(Tweening, EndlessLoopKeepsRunningAndIsPausable) {
    Tween t = FloatTo(1, 0.1f).SetLoops(-1, LoopType::Yoyo);
    world.Step(120);
    EXPECT_TRUE(t.IsActive());
    // 120 frames are 2 s, or about 20 loops of 0.1 s. The bound leaves plenty of room for
    // rounding.
    EXPECT_GT(t.CompletedLoops(), 10);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    float held = value;
    // A loop takes 6 frames, so the yoyo needs 12 to return to the same point. Seven frames would
    // visibly move a tween that was still running.
    world.Step(7);
    EXPECT_FLOAT_EQ(value, held);
    t.Play();
    world.Step(7);
    EXPECT_NE(value, held);
}

TEST_F(Tweening, ZeroDurationTweenRestartingItselfRunsOncePerFrame) {
    int completions = 0;
    // A named std::function, so that the completion callback can call it again. It is captured by
    // reference and must outlive the frames stepped below.
    std::function<void()> startAgain = [&] {
        FloatTo(1, 0).OnComplete([&] {
            ++completions;
            startAgain();
        });
    };
    startAgain();
    // The tween created inside the callback has to wait for the next frame. If it ran in the same
    // one, this step would never return.
    world.Step(1);
    EXPECT_EQ(completions, 1);
    world.Step(5);
    EXPECT_EQ(completions, 6);

    int restarts = 0;
    Tween self = FloatTo(2, 0);
    self.OnComplete([&] {
        ++restarts;
        // Restarting from the completion callback keeps the same tween alive, so it completes once
        // in each of the 3 frames and is active at the end.
        self.Restart();
    });
    world.Step(3);
    EXPECT_EQ(restarts, 3);
    EXPECT_TRUE(self.IsActive());
}

TEST_F(Tweening, TweenDiesSilentlyWithItsTarget) {
    GameObject* go = GameObject::Create("Moving");
    Tween t = Tweens::LocalMove(go->transform(), Vector3(10, 0, 0), 1);
    Record(t, "move");
    world.Step(2);
    Object::Destroy(go);
    world.Step(2);
    EXPECT_FALSE(t.IsActive());
    // Neither a completion nor a kill is reported once the target is gone, so code that relies on
    // OnKill for cleanup is not called in this case.
    EXPECT_EQ(journal, (std::vector<std::string>{"move.start"}));
}

TEST_F(Tweening, KillByTargetLeavesOtherTweens) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Tween ta = Tweens::Scale(a->transform(), 2, 1);
    Tween ta2 = Tweens::LocalMove(a->transform(), Vector3(1, 1, 1), 1);
    Tween tb = Tweens::Scale(b->transform(), 2, 1);
    // Returns the number of tweens killed. No frame has run yet, so tweens must be found by target
    // before their first update.
    EXPECT_EQ(Tweens::Kill(a->transform()), 2);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(ta2.IsActive());
    EXPECT_TRUE(tb.IsActive());
    EXPECT_TRUE(Tweens::IsTweening(b->transform()));
}

TEST_F(Tweening, EulerRotationFastTakesShortWayBeyond360TurnsFully) {
    GameObject* go = GameObject::Create("Needle");
    Transform* t = go->transform();
    t->SetLocalEulerAngles(Vector3(0, 0, 350));
    // From 350 to 10 the short way is 20 degrees through 0, so half way the rotation is the
    // identity. The long way would be at 180 there.
    Tween shortWay = Tweens::LocalRotate(t, Vector3(0, 0, 10), 1, RotateMode::Fast).SetEase(Ease::Linear);
    world.Step(30);  // half way: through 0, not back through 180
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Identity()), 0, 0.05f);
    shortWay.Kill();

    t->SetLocalEulerAngles(Vector3(0, 0, 0));
    float seen = 0;
    // Two full turns end at the rotation they began with, so the end alone proves nothing. The
    // sample at a quarter and the number of updates show that the object really turned.
    Tweens::LocalRotate(t, Vector3(0, 0, -720), 1, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear)
        .OnUpdate([&] { seen += 1; });
    world.Step(15);  // a quarter: -180 degrees
    // -180 degrees is read back as 180.
    EXPECT_NEAR(t->localEulerAngles().z, 180, 0.1f);
    world.Step(45);
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Identity()), 0, 0.1f);
    EXPECT_GT(seen, 50);
}

TEST_F(Tweening, SequenceAppendsJoinsAndRunsCallbacksInOrder) {
    float other = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(FloatTo(1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { journal.push_back("callback at " + std::to_string(value)); })
        .Join(Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .Append(FloatTo(3, 0.25f).SetEase(Ease::Linear));
    s.OnComplete([&] { journal.push_back("done"); });
    // 0.5 for the first tween, 0.5 for the joined one that starts with the callback, 0.25 of
    // interval and 0.25 for the last tween.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

    world.Step(15);  // 0.25 s: the first tween half way, the joined one not started
    EXPECT_NEAR(value, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(other, 0);
    world.Step(30);  // 0.75 s: the joined tween half way with the callback's moment
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_NEAR(other, 0.5f, 1e-3);
    world.Step(30);  // 1.25 s: the interval
    EXPECT_FLOAT_EQ(other, 1);
    EXPECT_FLOAT_EQ(value, 1);
    world.Step(15);
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_FALSE(s.IsActive());
    // std::to_string prints six decimals, so the first tween must have landed on its end value
    // before the callback runs.
    EXPECT_EQ(journal, (std::vector<std::string>{"callback at 1.000000", "done"}));
}

TEST_F(Tweening, SequenceStepsCaptureTheirStartWhenReached) {
    // Hold a value for a while, then count from wherever it is then.
    Sequence s = Tweens::NewSequence();
    // The first step runs from 2 to 2 and so holds the value. The second has to read its start
    // when it is reached: half way that gives 2 + 8 * 0.5 = 6, while a start of 0 taken at
    // creation would give 5.
    s.Append(FloatTo(2, 0.5f).From(2.0f)).Append(FloatTo(10, 0.5f).SetEase(Ease::Linear));
    world.Step(1);
    EXPECT_FLOAT_EQ(value, 2);
    world.Step(44);  // 0.75 s
    EXPECT_NEAR(value, 6, 1e-2);
}

TEST_F(Tweening, CompletingSequenceRunsEveryCallbackAndLandsOnTheEnd) {
    Sequence s = Tweens::NewSequence();
    s.Append(FloatTo(1, 1)).AppendCallback([&] { journal.push_back("tick"); }).Append(FloatTo(4, 1));
    // No frame has been stepped, so this one call must run both tweens to their ends and the
    // callback between them.
    s.Complete();
    EXPECT_FLOAT_EQ(value, 4);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Tweening, NestedTweenIsControlledOnlyThroughItsSequence) {
    Tween inner = FloatTo(1, 1);
    Sequence s = Tweens::NewSequence();
    s.Append(inner);
    // The nested tween is not counted by itself, only the sequence that holds it.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    inner.Kill();
    // Killing the inner handle has no effect while a sequence owns the tween. It ends together
    // with the sequence.
    EXPECT_TRUE(inner.IsActive());
    s.Kill();
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Ease, EveryNamedEaseStartsAtZeroAndEndsAtOne) {
    // Relies on the enum values being contiguous from Unset to Flash. An ease added after Flash is
    // not covered until this bound is moved.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::Flash); ++e) {
        Ease ease = static_cast<Ease>(e);
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_NEAR(EvaluateEase(ease, 0), 0, 1e-5);
        EXPECT_NEAR(EvaluateEase(ease, 1), 1, 1e-5);
        // The names must be unique, or one of two eases sharing a name would come back as the
        // other.
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    EXPECT_EQ(EaseFromName("NoSuchEase"), std::nullopt);
}

}  // namespace
