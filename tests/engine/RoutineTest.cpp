/*
 * Tests routines and tasks, the two kinds of coroutine, against the frame clock of a TestWorld. A
 * routine is started on a host component, runs at once up to its first wait, and is then resumed
 * by Step until it ends, is stopped, or loses its host. Results come back through pointers to
 * locals of the test, which must outlive the coroutine. Counter objects inside the coroutines show
 * when their frames are released.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Probes.h"
#include "engine/runtime/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;
using EngineTests::Probe;

// Lives as a local of a coroutine, so its destructor runs when that coroutine ends or its frame is
// destroyed while suspended.
struct Counter {
    int* destroyed;
    ~Counter() { ++*destroyed; }
};

class Routines : public ::testing::Test {
protected:
    TestWorld world;
    // Initialised after world, since members are built in the order of their declaration; creating
    // an object needs the world to exist.
    Probe* host = GameObject::Create("Host")->AddComponent<Probe>();
};

Routine WaitScaled(std::vector<std::string>* log, double seconds) {
    co_await Wait::Seconds(seconds);
    log->push_back("scaled");
}
Routine WaitReal(std::vector<std::string>* log, double seconds) {
    co_await Wait::SecondsRealtime(seconds);
    log->push_back("real");
}

TEST_F(Routines, ScaledWaitsStandStillAtTimeScaleZeroWhileRealWaitsRun) {
    std::vector<std::string> log;
    Time::SetTimeScale(0);
    host->StartCoroutine(WaitScaled(&log, 0.5));
    host->StartCoroutine(WaitReal(&log, 0.5));
    world.Step(60);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1);
    // The scaled wait has made no progress so far. At 1/60 s a frame, 0.5 s takes 30 frames, and
    // the 31st leaves one to spare.
    world.Step(31);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

Routine CountFrames(std::vector<int64_t>* frames) {
    frames->push_back(Time::frameCount());
    co_await Wait::NextFrame();
    frames->push_back(Time::frameCount());
    co_await Wait::Frames(3);
    frames->push_back(Time::frameCount());
    co_await Wait::EndOfFrame();
    frames->push_back(Time::frameCount());
}

TEST_F(Routines, FrameWaitsResumeInTheExpectedFrames) {
    world.Step();
    std::vector<int64_t> frames;
    host->StartCoroutine(CountFrames(&frames));
    world.Step(5);
    // The first entry is made inside StartCoroutine, still in frame 1. NextFrame gives 2,
    // Frames(3) gives 2 + 3 = 5, and EndOfFrame resumes later within that same frame.
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 5, 5}));
}

TEST_F(Routines, SecondsWaitResumesAtTheFirstFrameAfterTheTimeHasPassed) {
    std::vector<std::string> log;
    host->StartCoroutine(WaitScaled(&log, 0.1));  // 6 frames of 1/60 s
    world.Step(5);
    EXPECT_TRUE(log.empty());
    world.Step(1);
    EXPECT_EQ(log.size(), 1u);
}

Routine Forever(int* destroyed, int* steps) {
    Counter guard{destroyed};
    while (true) {
        // Counts before it waits, so the start itself makes step 1 and n frames bring the total to
        // n + 1.
        ++*steps;
        co_await Wait::NextFrame();
    }
}

TEST_F(Routines, RoutineDiesWithItsOwnerAndReleasesItsLocals) {
    int destroyed = 0, steps = 0;
    host->StartCoroutine(Forever(&destroyed, &steps));
    world.Step(3);
    EXPECT_EQ(steps, 4);
    Object::Destroy(host->gameObject());
    world.Step(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(steps, 5);  // ran in the frame of the Destroy, never after
}

TEST_F(Routines, DeactivatingTheObjectStopsRoutinesButDisablingTheComponentDoesNot) {
    int destroyed = 0, steps = 0;
    host->StartCoroutine(Forever(&destroyed, &steps));
    host->SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(steps, 3);
    // Ends the routine for good and frees its locals, whereas the disabled component above still
    // let it run: 1 + 2 = 3 steps.
    host->gameObject()->SetActive(false);
    world.Step(2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(steps, 3);
}

TEST_F(Routines, StopThroughTheHandle) {
    int destroyed = 0, steps = 0;
    Coroutine c = host->StartCoroutine(Forever(&destroyed, &steps));
    EXPECT_TRUE(c.IsRunning());
    c.Stop();
    EXPECT_FALSE(c.IsRunning());
    // Stop releases the frame at once; no Step is needed.
    EXPECT_EQ(destroyed, 1);
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await Wait::Frames(2);
    log->push_back("child end");
}
Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent start");
    co_await Child(log);
    log->push_back("parent after child");
}

TEST_F(Routines, AwaitingARoutineRunsItAsAChild) {
    std::vector<std::string> log;
    host->StartCoroutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    world.Step(2);
    // The child ends in the second frame and the parent goes on in that same frame, with no extra
    // one in between.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
}

// Has a guard of its own besides the one in Forever, so a full release counts 2.
Routine Nested(int* destroyed, int* steps) {
    Counter guard{destroyed};
    co_await Forever(destroyed, steps);
}

TEST_F(Routines, StoppingAParentStopsItsWaitingChild) {
    int destroyed = 0, steps = 0;
    Coroutine parent = host->StartCoroutine(Nested(&destroyed, &steps));
    world.Step(2);
    parent.Stop();
    world.Step(2);
    EXPECT_EQ(destroyed, 2);  // both frames released
    EXPECT_EQ(steps, 3);
}

Routine Throws(int* destroyed) {
    Counter guard{destroyed};
    // Moves the throw out of StartCoroutine and into a later Step, where the frame loop has to
    // deal with it.
    co_await Wait::NextFrame();
    throw std::runtime_error("routine broke");
}

TEST_F(Routines, ExceptionEndsTheRoutineAndIsLogged) {
    int destroyed = 0;
    host->StartCoroutine(Throws(&destroyed));
    world.Step(2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(world.log().Contains(LogType::Error, "routine broke"));
}

// Takes the task by value, so the coroutine frame holds it while the routine waits.
Routine AwaitTask(Task<int> task, int* out) { *out = co_await task; }

TEST_F(Routines, TaskResultResumesARoutineOnTheMainThread) {
    TaskCompletionSource<int> source;
    int result = 0;
    host->StartCoroutine(AwaitTask(source.GetTask(), &result));
    std::thread worker([&] { source.TrySetResult(42); });
    // Joining first makes sure the result is set before the checks. It stays 0 until Step resumes
    // the routine.
    worker.join();
    EXPECT_FALSE(source.TrySetResult(7));  // completing twice is ignored
    EXPECT_EQ(result, 0);                  // not resumed on the worker
    world.Step();
    EXPECT_EQ(result, 42);
}

Task<int> Doubler(Task<int> input) { co_return 2 * co_await input; }

TEST_F(Routines, TasksChainAndDelaysRunOnTheFrameClock) {
    TaskCompletionSource<int> source;
    Task<int> doubled = Doubler(source.GetTask());
    Task<void> delay = Delay(0.5);
    EXPECT_FALSE(doubled.IsCompleted());
    source.TrySetResult(21);
    world.Step();
    ASSERT_TRUE(doubled.IsCompleted());
    EXPECT_EQ(doubled.Result(), 42);
    // One frame has passed of the 30 that 0.5 s needs; the 31 further steps take it past the end.
    EXPECT_FALSE(delay.IsCompleted());
    world.Step(31);
    EXPECT_TRUE(delay.IsCompleted());
}

Task<int> WaitsForever(Task<int> never, int* destroyed) {
    Counter guard{destroyed};
    co_return co_await never;
}

TEST_F(Routines, AbandonedSourceReleasesWaitingTaskFrames) {
    int destroyed = 0;
    {
        // Leaving the block destroys t first and then source, after which nothing could complete
        // the task. The suspended frame must be released exactly once.
        TaskCompletionSource<int> source;
        Task<int> t = WaitsForever(source.GetTask(), &destroyed);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Routines, InvokeCallsAfterScaledSecondsAndCancelStopsIt) {
    int calls = 0;
    // The first call comes after 0.1 s, or 6 frames, and then one every 6 frames. Without the
    // cancel, the last 12 steps would add two more.
    host->Invoke([&] { ++calls; }, 0.1f, 0.1f);
    world.Step(6);
    EXPECT_EQ(calls, 1);
    world.Step(6);
    EXPECT_EQ(calls, 2);
    host->CancelInvoke();
    world.Step(12);
    EXPECT_EQ(calls, 2);
}

}  // namespace
