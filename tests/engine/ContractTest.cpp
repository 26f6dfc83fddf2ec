/*
 * Checks that engine entry points report a call made off the main thread and report nothing on it.
 * The fixture installs Record, which notes a failure instead of stopping the program, builds one
 * object with two components, and puts the earlier handler back afterwards. The tests then read
 * the shared counter and last strings. The death test stands outside the fixture because it needs
 * a failure to meet no handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Probes.h"
#include "engine/core/Assert.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;
using EngineTests::Marker;

// Atomic because Record runs on whichever thread broke the contract, while the test reads the
// count from its own.
std::atomic<int> failures{0};
std::mutex lastMutex;
std::string lastCheck, lastMessage;

// Copies both texts, so they outlast the call. Record returns, so the checked code carries on.
void Record(const char* check, const char* message, const char*, int) {
    ++failures;
    std::lock_guard<std::mutex> lock(lastMutex);
    lastCheck = check;
    lastMessage = message;
}

class Contracts : public ::testing::Test {
protected:
    void SetUp() override {
#if !(defined(ENGINE_CHECKS) && ENGINE_CHECKS)
        GTEST_SKIP() << "contract checks are compiled out of this build";
#endif
        previous_ = Contract::SetFailureHandler(&Record);
        // The main-thread test relies on this reset, as it does none of its own.
        failures = 0;
        subject = GameObject::Create("Subject");
        body = subject->AddComponent<Rigidbody>();
        marker = subject->AddComponent<Marker>();
    }
    void TearDown() override { Contract::SetFailureHandler(previous_); }

    struct Call {
        const char* name;
        std::function<void()> run;
    };
    /// The main-thread entry points, each called with arguments that leave the world as it was.
    std::vector<Call> EntryPoints() {
        GameObject* go = subject;
        Rigidbody* b = body;
        Marker* m = marker;
        return {
            {"create an object", [] { GameObject::Create("Elsewhere"); }},
            {"add a component", [go] { go->AddComponent<Marker>(); }},
            {"activate an object", [go] { go->SetActive(true); }},
            {"enable a component", [m] { m->SetEnabled(true); }},
            {"parent a transform", [go] { go->transform()->SetParent(nullptr); }},
            {"destroy", [] { Object::Destroy(nullptr); }},
            {"destroy at once", [] { Object::DestroyImmediate(nullptr); }},
            {"keep across loads", [] { Object::DontDestroyOnLoad(nullptr); }},
            {"set a body's mass", [b] { b->SetMass(2); }},
            {"add a force", [b] { b->AddForce({0, 1, 0}); }},
            {"make a body kinematic", [b] { b->SetIsKinematic(false); }},
            {"register a type", [] { TypeRegistry::Class<Marker>("Tests.Marker"); }},
        };
    }

    GameObject* subject = nullptr;
    Rigidbody* body = nullptr;
    Marker* marker = nullptr;
    TestWorld world;

private:
    Contract::FailureHandler previous_ = nullptr;
};

TEST_F(Contracts, MainThreadEntryPointsReportACallFromAnotherThread) {
    for (const auto& call : EntryPoints()) {
        failures = 0;
        std::thread other(call.run);  // this thread waits: the call runs alone
        other.join();
        // At least one, not exactly one: a call that carries on after its first report may break
        // another contract.
        EXPECT_GE(failures.load(), 1) << call.name;
        std::lock_guard<std::mutex> lock(lastMutex);
        EXPECT_EQ(lastMessage, "main thread only") << call.name;
    }
}

TEST_F(Contracts, TheSameCallsOnTheMainThreadReportNothing) {
    for (const auto& call : EntryPoints()) {
        call.run();
        // The count is not cleared between calls, so after one report the later calls fail here
        // too; the first name printed is the one to look at.
        EXPECT_EQ(failures.load(), 0) << call.name;
    }
}

TEST_F(Contracts, AFailedAssertNamesItsConditionAndMessage) {
    int parts = 3;
    ENGINE_ASSERT(parts == 2, "a vehicle has two parts");
    EXPECT_EQ(failures.load(), 1);
    // The condition arrives as its source text, so renaming the variable changes this string.
    EXPECT_EQ(lastCheck, "parts == 2");
    EXPECT_EQ(lastMessage, "a vehicle has two parts");
    ENGINE_ASSERT(parts == 3, "checked again");
    EXPECT_EQ(failures.load(), 1);
}

TEST(ContractsDeathTest, AFailedCheckWithoutAHandlerStopsTheProgram) {
    // This style starts the test binary again for the child process instead of continuing from a
    // plain fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Contract::Fail("false", "stop here", __FILE__, __LINE__), "");
}

}  // namespace
