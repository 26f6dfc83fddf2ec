/*
 * Checks how messages addressed by object name and method name reach components in the scene. A
 * test puts a Receiver on a named object, sends through the bus and steps the harness, because
 * delivery waits for a frame boundary. What arrived, and in which frame, is read from the
 * receiver; messages that could not be delivered show in the bus's drop count and in the log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Receivers.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;
using PlatformTests::Receiver;

class Bus : public ::testing::Test {
protected:
    PlatformHarness h;
    Receiver* MakeReceiver(const std::string& name) {
        return Engine::GameObject::Create(name)->AddComponent<Receiver>();
    }
};

TEST_F(Bus, MessageArrivesAtTheNextFrameBoundaryNotInsideTheSend) {
    Receiver* r = MakeReceiver("Target");
    h.Step();
    int64_t sentAt = Engine::Time::frameCount();
    h.bus().Send("Target", "OnPing", "hello");
    EXPECT_TRUE(r->got.empty());
    h.Step();
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].argument, "hello");
    EXPECT_EQ(r->got[0].frame, sentAt + 1);
}

TEST_F(Bus, TargetIsLookedUpAtDeliveryNotAtSending) {
    h.bus().Send("Late", "OnPing", "x");
    Receiver* r = MakeReceiver("Late");  // made after the send, before the boundary
    h.Step();
    ASSERT_EQ(r->got.size(), 1u);
}

TEST_F(Bus, MessageToAMissingObjectIsDroppedWithOneLogLine) {
    Receiver* r = MakeReceiver("Gone");
    h.bus().Send("Gone", "OnPing", "x");
    // Destroyed after the send, so the lookup at delivery finds nothing. The receiver goes with
    // its object, so r must not be used from here on.
    Engine::Object::DestroyImmediate(r->gameObject());
    h.Step();
    EXPECT_EQ(h.bus().Dropped(), 1);
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Warning, "no scene object named 'Gone'"));
    EXPECT_EQ(h.log().Count(Engine::LogType::Warning), 1u);
}

TEST_F(Bus, MessageWithoutAHandlerIsDroppedWithOneLogLine) {
    // The object is found here but its component has no handlers, which is a different drop from a
    // missing object and has its own log text.
    Engine::GameObject::Create("Plain")->AddComponent<PlatformTests::Deaf>();
    h.bus().Send("Plain", "OnPing", "x");
    h.Step();
    EXPECT_EQ(h.bus().Dropped(), 1);
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Warning, "has no handler"));
}

TEST_F(Bus, EveryComponentWithTheHandlerGetsTheMessageAndBareHandlersTakeIt) {
    auto* object = Engine::GameObject::Create("Twice");
    Receiver* a = object->AddComponent<Receiver>();
    Receiver* b = object->AddComponent<Receiver>();
    h.bus().Send("Twice", "OnPing", "x");
    // OnBare takes no parameter, so the text is discarded but the call still counts: each receiver
    // ends with two entries, OnPing and then OnBare.
    h.bus().Send("Twice", "OnBare", "ignored");
    h.Step();
    EXPECT_EQ(a->got.size(), 2u);
    EXPECT_EQ(b->got.size(), 2u);
    EXPECT_EQ(a->got[1].method, "OnBare");
}

TEST_F(Bus, AThrowingHandlerIsLoggedAndLaterMessagesStillArrive) {
    Receiver* r = MakeReceiver("T");
    // OnThrow throws without recording anything, so the single entry expected below can only be
    // the later OnPing.
    h.bus().Send("T", "OnThrow", "x");
    h.bus().Send("T", "OnPing", "after");
    h.Step();
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Error, "handler failed"));
    ASSERT_EQ(r->got.size(), 1u);
    EXPECT_EQ(r->got[0].argument, "after");
}

TEST_F(Bus, MessagesFromAnotherThreadArriveOnTheMainThreadInOrder) {
    Receiver* r = MakeReceiver("Main");
    std::thread sender([this] {
        for (int i = 0; i < 5; ++i) h.bus().Send("Main", "OnPing", std::to_string(i));
    });
    // Joining first makes sure that all five sends are done, so one step must deliver them all.
    sender.join();
    h.Step();
    ASSERT_EQ(r->got.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r->got[i].argument, std::to_string(i));
}

TEST_F(Bus, AMessageSentDuringDeliveryWaitsForTheNextBoundary) {
    Receiver* r = MakeReceiver("Chain");
    // The callback sends from inside the first step, so its message is due only in the second.
    h.device().frames().Schedule(1, [this] { h.bus().Send("Chain", "OnPing", "second"); });
    h.Step();
    EXPECT_TRUE(r->got.empty());
    h.Step();
    EXPECT_EQ(r->got.size(), 1u);
}

TEST_F(Bus, DelayedMessageArrivesAfterItsFrames) {
    Receiver* r = MakeReceiver("Slow");
    h.bus().Send("Slow", "OnPing", "x", 3);
    // With a delay of 3, two steps must bring nothing and the third brings the message.
    h.Step(2);
    EXPECT_TRUE(r->got.empty());
    h.Step();
    EXPECT_EQ(r->got.size(), 1u);
}

}  // namespace
