// The main-thread dispatcher and the component host's frame timing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Threading/ComponentHostService.h"
#include "core_services/Threading/ThreadUtility.h"
#include "engine/runtime/Time.h"
#include "engine/testing/TestWorld.h"

namespace {

using Pelmark::Utility::ThreadUtility;

// Makes the thread that runs the test the main thread of ThreadUtility, so that tests can post
// from other threads and decide themselves when the queue is drained.
class Dispatcher : public testing::Test {
protected:
    void SetUp() override {
        Pelmark::RegisterServiceTypes();
        ThreadUtility::SetMainThreadId();
        // The queue is reached through static functions and is not tied to the fixture, so actions
        // left by an earlier test are run off here and not in the middle of this one.
        ThreadUtility::InvokeAwaitingCallbacks();
    }
    Engine::TestWorld world;
};

TEST_F(Dispatcher, ActionsFromSeveralProducersRunOnceEachInPostingOrderPerProducer) {
    constexpr int kProducers = 4, kPerProducer = 20000;
    // Sized in advance, so the actions only append to the inner vectors. No lock is needed because
    // they all run on the main thread.
    std::vector<std::vector<int>> seen(kProducers);  // touched on the main thread only
    std::atomic<int> producersDone{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            // The action copies p and i because it may run after the loop has moved on. It refers
            // to seen, which is fine as the last drain comes before the test returns.
            for (int i = 0; i < kPerProducer; ++i)
                ThreadUtility::ExecuteOnMainThread([&seen, p, i] {
                    EXPECT_TRUE(ThreadUtility::IsMainThread());
                    seen[p].push_back(i);
                });
            // Raised after the producer's last post, so once the count reaches four, everything
            // has been queued.
            ++producersDone;
        });
    // Drain while the producers run, as the host does every frame.
    while (producersDone < kProducers) ThreadUtility::InvokeAwaitingCallbacks();
    for (auto& t : producers) t.join();
    // A producer can post its last actions and raise the counter after the final drain of the loop
    // has finished, and this call picks those up.
    ThreadUtility::InvokeAwaitingCallbacks();

    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), size_t(kPerProducer)) << "producer " << p;
        // Equal index and value prove that nothing was lost, doubled or swapped within one
        // producer. The order between producers is left open.
        for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
}

TEST_F(Dispatcher, MainThreadActionRunsAtOnceAndWorkerPostDuringADrainWaitsForTheNext) {
    std::vector<std::string> order;
    // Called on the main thread, the action runs before the call returns; no drain is needed for
    // the check that follows.
    ThreadUtility::ExecuteOnMainThread([&] { order.push_back("main"); });
    EXPECT_EQ(order, std::vector<std::string>{"main"});

    // Posting from a worker forces the actions into the queue, and joining it makes sure that all
    // three are there before the drain starts.
    std::thread([&] {
        ThreadUtility::ExecuteOnMainThread([&] {
            // The thread started next posts while the drain is still running, and is joined inside
            // the action. Posting must therefore not have to wait for the drain to end, or the
            // join would never return.
            order.push_back("first");
            std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { order.push_back("posted during drain"); }); }).join();
        });
        // Placed between two good actions to show that an exception is logged and does not stop
        // the rest of the drain.
        ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("broken action"); });
        ThreadUtility::ExecuteOnMainThread([&] { order.push_back("after the broken one"); });
    }).join();

    ThreadUtility::InvokeAwaitingCallbacks();
    // The action posted during the drain is not here yet: a drain runs only what was queued when
    // it began. That way actions that keep posting can't hold up a frame.
    EXPECT_EQ(order, (std::vector<std::string>{"main", "first", "after the broken one"}));
    EXPECT_TRUE(world.log().Contains("broken action"));
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order.back(), "posted during drain");
}

TEST_F(Dispatcher, HostDrainsTheQueueEveryFrameAfterFrameUpdate) {
    Pelmark::Platform::ComponentHostService host;
    host.Initialize();
    std::vector<std::string> order;
    host.FrameUpdate().Add([&] { order.push_back("frame update"); });
    host.LateFrameUpdate().Add([&] { order.push_back("late frame update"); });
    // Posted from another thread, since a call on the main thread would run at once and come first
    // in the list.
    std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { order.push_back("posted"); }); }).join();
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"frame update", "posted", "late frame update"}));
    host.Deinitialize();
}

// ---- delayed calls ------------------------------------------------------------------

struct DelayCase {
    const char* title;
    float seconds;
    // Chooses InvokeAfterRealtime, which goes on counting when the time scale is zero.
    bool realtime;
    float timeScale;
    int framesUntilCall;  // -1: never within 300 frames
};

// Joins the dispatcher's set-up with the parameters of a case, so each case starts with its own
// world and an emptied queue.
class DelayedCall : public Dispatcher, public testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCall, RunsOnTheFirstFrameAtWhichTheSummedFrameTimesReachTheDelay) {
    const DelayCase& c = GetParam();
    Pelmark::Platform::ComponentHostService host;
    host.Initialize();
    world.Step();  // a frame with a frame time behind us, as in play
    Engine::Time::SetTimeScale(c.timeScale);

    // -1 stands for not called yet. It ends the loop below when it changes, and is the expected
    // result for a call that never comes.
    int64_t calledAt = -1;
    const int64_t scheduledAt = Engine::Time::frameCount();
    auto call = [&] { calledAt = Engine::Time::frameCount(); };
    if (c.realtime) host.InvokeAfterRealtime(call, c.seconds);
    else host.InvokeAfter(call, c.seconds);
    for (int i = 0; i < 300 && calledAt < 0; ++i) world.Step();

    // Counted in frames from the one that scheduled the call, so 1 means the very next frame.
    EXPECT_EQ(calledAt < 0 ? -1 : calledAt - scheduledAt, c.framesUntilCall);
    host.Deinitialize();
}

// The counts fit frames of 1/60 second. For 1.99 seconds, 119 frames give about 1.983, too little,
// and 120 give 2.0; for 0.04 seconds, two frames give 0.033 and three give 0.05. Zero and negative
// delays still wait for the next frame, and a delay of zero is reached even with time stopped,
// because a sum of zero is enough.
INSTANTIATE_TEST_SUITE_P(Cases, DelayedCall,
                         testing::Values(DelayCase{"TwoSecondsScaled", 1.99f, false, 1, 120},
                                         DelayCase{"ShortDelay", 0.04f, false, 1, 3},
                                         DelayCase{"ZeroFiresNextFrame", 0, false, 1, 1},
                                         DelayCase{"ZeroWithTimeStoppedFiresNextFrame", 0, false, 0, 1},
                                         DelayCase{"NegativeFiresNextFrame", -1, false, 1, 1},
                                         DelayCase{"ScaledNeverWithTimeStopped", 1.99f, false, 0, -1},
                                         DelayCase{"RealtimeIgnoresTimeScale", 1.99f, true, 0, 120}),
                         [](const auto& info) { return std::string(info.param.title); });

// A delegate built from an object and a method can be built again later and found as the same one,
// which replacing and cancelling depend on. Two separate lambdas could not be matched in this way.
struct Counter {
    int calls = 0;
    void Hit() { ++calls; }
};

TEST_F(Dispatcher, RescheduledDelegateRunsOnceAndCancelAfterItRanOnlyWarns) {
    Pelmark::Platform::ComponentHostService host;
    host.Initialize();
    Counter counter;
    host.InvokeAfter({&counter, &Counter::Hit}, 0.1f);
    host.InvokeAfter({&counter, &Counter::Hit}, 0.5f);
    // At 1/60 second a frame, 20 frames are about 0.33 seconds: past the first delay of 0.1 but
    // short of 0.5. Twenty more make about 0.67 and pass the second.
    world.Step(20);
    EXPECT_EQ(counter.calls, 0) << "the first schedule was replaced";
    world.Step(20);
    EXPECT_EQ(counter.calls, 1);
    // Another full second shows that the replaced schedule does not come back and that the call
    // does not repeat.
    world.Step(60);
    EXPECT_EQ(counter.calls, 1);

    // The call has already run, so nothing is left to cancel. That is reported as a warning and
    // changes nothing else.
    host.CancelInvokeAfter({&counter, &Counter::Hit});
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "Could not find delegate. Impossible to cancel invokation."));

    host.InvokeAfter({&counter, &Counter::Hit}, 0.1f);
    host.CancelInvokeAfter({&counter, &Counter::Hit});
    // Half a second, well past the delay of 0.1, so a call that had escaped the cancel would have
    // been counted.
    world.Step(30);
    EXPECT_EQ(counter.calls, 1);
    host.Deinitialize();
}

TEST_F(Dispatcher, FinishedHandlerRunsOnceTheRoutineRanToItsEnd) {
    Pelmark::Platform::ComponentHostService host;
    host.Initialize();
    auto twoFrames = []() -> Engine::Routine {
        co_await Engine::Wait::NextFrame();
        co_await Engine::Wait::NextFrame();
    };
    int finished = 0;
    host.StartRoutine(twoFrames(), [&] { ++finished; });
    // After one frame the routine has at most reached its second wait, so the handler must not
    // have run.
    world.Step();
    EXPECT_EQ(finished, 0);
    world.Step(2);
    EXPECT_EQ(finished, 1);
    host.Deinitialize();
}


// ---- work on a thread of its own --------------------------------------------------------

struct ThreadCase {
    const char* title;
    std::function<void()> work;
    const char* result;
    // When this is null, the test also demands that no error was logged at all.
    const char* failureLine;  // nullptr: none expected
};

class ThreadRun : public Dispatcher, public testing::WithParamInterface<ThreadCase> {};

TEST_P(ThreadRun, LogsStartAndResultThenCallsBackOnTheWorkersThread) {
    const ThreadCase& c = GetParam();
    // The promise carries the worker's thread id back and at the same time makes the test wait, so
    // no sleeping or polling is needed.
    std::promise<std::thread::id> calledBackOn;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    ThreadUtility::RunMethodInThread(
        "Rebuild",
        [&] {
            ranOn = std::this_thread::get_id();
            c.work();
        },
        [&] { calledBackOn.set_value(std::this_thread::get_id()); });
    // Blocks until the callback has run. The work came before it on the same thread, so ranOn can
    // be read afterwards without a lock, and the locals captured by reference are still alive
    // while the worker uses them.
    const std::thread::id callbackThread = calledBackOn.get_future().get();

    EXPECT_NE(ranOn, mainThread);
    EXPECT_EQ(callbackThread, ranOn) << "the callback runs on the worker";
    EXPECT_TRUE(world.log().Contains("[Thread / Rebuild] Started"));
    // The result is expected in the log as soon as the callback has been seen, so it has to be
    // logged before the callback is called.
    EXPECT_TRUE(world.log().Contains(std::string("[Thread / Rebuild] Result: ") + c.result)) << c.result;
    if (c.failureLine) EXPECT_TRUE(world.log().Contains(c.failureLine)) << c.failureLine;
    else EXPECT_EQ(world.log().Count(Engine::LogType::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ThreadRun,
    testing::Values(
        ThreadCase{"Success", [] {}, "Success", nullptr},
        ThreadCase{"Aborted", [] { throw Pelmark::Utility::ThreadAbortedException(); }, "Aborted",
                   "Thread aborted while executing Rebuild"},
        ThreadCase{"AbortedInsideAnotherFailure",
                   [] {
                       try {
                           throw Pelmark::Utility::ThreadAbortedException();
                       } catch (...) {
                           // Throws a runtime_error that carries the abort inside it. The outer
                           // type alone would look like an ordinary failure, so the nested
                           // exceptions have to be looked through to tell the two apart.
                           std::throw_with_nested(std::runtime_error("cleanup failed"));
                       }
                   },
                   "Aborted with nested exception", "Thread aborted with nested exception while executing Rebuild"},
        ThreadCase{"Throws", [] { throw std::runtime_error("disk gone"); }, "Unexpected error",
                   "Exception while executing thread:\ndisk gone"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(Dispatcher, AsyncThreadWaitsForItsFutureAndTellsACancelledOne) {
    std::promise<void> finished;
    std::atomic<bool> workDone{false};
    ThreadUtility::RunMethodInThreadAsync(
        "Fetch",
        [&] {
            return std::async(std::launch::async, [&] {
                // The delay gives a callback that did not wait for the future time to arrive early
                // and find workDone still false.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                workDone = true;
            });
        },
        [&] { finished.set_value(); });
    finished.get_future().get();
    EXPECT_TRUE(workDone) << "the callback comes after the awaited work";
    EXPECT_TRUE(world.log().Contains("[Thread / Fetch] Result: Success"));

    std::promise<void> cancelledDone;
    ThreadUtility::RunMethodInThreadAsync(
        "Cancelled",
        [] {
            // The future is already failed when it is returned. It shares its state with the
            // promise, so the exception remains after the local promise is gone.
            std::promise<void> task;
            task.set_exception(std::make_exception_ptr(Pelmark::Utility::TaskCanceledException()));
            return task.get_future();
        },
        [&] { cancelledDone.set_value(); });
    cancelledDone.get_future().get();
    EXPECT_TRUE(world.log().Contains("Async task cancelled."));
    // A cancelled task counts as aborted, not as an unexpected error, and the callback still
    // comes; otherwise the wait above would never end.
    EXPECT_TRUE(world.log().Contains("[Thread / Cancelled] Result: Aborted"));
}

TEST_F(Dispatcher, ThreadWithoutATargetIsRefusedWithAnError) {
    bool calledBack = false;
    ThreadUtility::RunMethodInThread("Nothing", {}, [&] { calledBack = true; });
    ThreadUtility::RunMethodInThreadAsync("Nothing", {}, [&] { calledBack = true; });
    // One error from each of the two calls. An empty target is turned down with a log entry and no
    // exception, and its callback is dropped too.
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 2u);
    EXPECT_TRUE(world.log().Contains("Target method passed to the thread is null"));
    EXPECT_FALSE(calledBack);
}

}  // namespace
