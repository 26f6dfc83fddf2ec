/*
 * Covers three helpers that answer later than they are called: method calls deferred by a number
 * of frames, scene loads that end in a success or a failure callback, and a loader that places a
 * template instance under itself and reports it to the current level. The tests move time on by
 * stepping the world, so the step counts are part of what is checked. Each helper has its own
 * fixture and world, and the scene and template files are written into that world before they are
 * loaded.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/toolbox/MethodInvoker.h"
#include "game_framework/toolbox/SceneLoader.h"
#include "game_framework/toolbox/TemplateLoader.h"

namespace {

using namespace GameCore::Utils;
using Engine::GameObject;
using Method = MethodInvoker::Method;

// ---- deferred calls ---------------------------------------------------------

class MethodInvokerTest : public ::testing::Test {
protected:
    // Declared before the invoker: members are initialised in this order, so the world exists when
    // Instance() is called.
    Engine::TestWorld world;
    MethodInvoker* invoker = MethodInvoker::Instance();
    int update = 0;  // the invoker's updates since scheduling
    std::vector<std::string> calls;

    // Makes a delegate that logs its name and the current update, such as "call@3". Lambdas cannot
    // be compared, so each delegate is keyed by this and a tag of its own, which is what removal
    // matches on. The tags are heap objects, so their addresses hold when the vector grows.
    Method Recording(const std::string& name) {
        return Method::Keyed(this, tags.emplace_back(std::make_unique<int>()).get(),
                             [this, name](const std::vector<std::any>&) { calls.push_back(name + "@" + std::to_string(update)); });
    }
    void Updates(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the step, so a call that runs in the first step is logged as update
            // 1.
            ++update;
            world.Step();
        }
    }

private:
    std::vector<std::unique_ptr<int>> tags;
};

TEST_F(MethodInvokerTest, RunsAtTheUpdateAfterItsWaitAndRepeatsAtThatPeriod) {
    // A wait of n frames runs the call at update n + 1 and, when looping, every n + 1 updates
    // after that: a wait of 2 gives 3, 6 and 9, and the next one, 12, lies beyond the ten updates
    // made.
    struct Case {
        int framesToWait;
        bool loop;
        std::vector<std::string> expected;
    } cases[] = {
        {0, false, {"call@1"}},
        {1, false, {"call@2"}},
        {2, false, {"call@3"}},
        {2, true, {"call@3", "call@6", "call@9"}},
        {0, true, {"call@1", "call@2", "call@3", "call@4", "call@5", "call@6", "call@7", "call@8", "call@9", "call@10"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        update = 0;
        Method call = Recording("call");
        invoker->CallAfterFrames(call, c.framesToWait, c.loop);
        Updates(10);
        EXPECT_EQ(calls, c.expected) << "wait " << c.framesToWait << (c.loop ? " looping" : "");
        // Ends the looping rows, which would otherwise run on into the next row. After a one-shot
        // call it must leave nothing pending either.
        invoker->RemoveInvokedMethod(call);
        EXPECT_EQ(invoker->PendingCalls(), 0);
    }
}

TEST_F(MethodInvokerTest, CallsDueTogetherRunLastScheduledFirst) {
    invoker->CallAfterFrames(Recording("first"), 1);
    invoker->CallAfterFrames(Recording("second"), 1);
    Updates(2);
    // Both waited one frame and fall due at update 2, in the reverse of the order they were
    // scheduled. Calls that depend on each other have to allow for this.
    EXPECT_EQ(calls, (std::vector<std::string>{"second@2", "first@2"}));
}

TEST_F(MethodInvokerTest, ACallScheduledByARunningCallWaitsItsFullCount) {
    Method inner = Recording("inner");
    invoker->CallAfterFrames(Method::Keyed(this, nullptr,
                                           [&](const std::vector<std::any>&) {
                                               calls.push_back("outer@" + std::to_string(update));
                                               // Scheduled from inside update 1 with no wait, it
                                               // runs in update 2: the update in progress does not
                                               // pick up entries added by its own calls.
                                               invoker->CallAfterFrames(inner, 0);
                                           }),
                             0);
    Updates(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer@1", "inner@2"}));
}

TEST_F(MethodInvokerTest, RemovalMatchesByIdentityAndTakesOnlyTheLastEntry) {
    struct Target {
        std::vector<int> seen;
        void Called(const std::vector<std::any>& args) { seen.push_back(std::any_cast<int>(args.at(0))); }
    } target;
    // The two entries have the same target and method and differ in their argument alone, which
    // takes no part in the match.
    invoker->CallAfterFrames(Method(&target, &Target::Called), 0, true, {1});
    invoker->CallAfterFrames(Method(&target, &Target::Called), 0, true, {2});
    invoker->RemoveInvokedMethod(Method(&target, &Target::Called));  // a fresh delegate: the later entry goes
    Updates(2);
    // The entry with argument 1 is left and loops with no wait, so it runs once in each of the two
    // updates.
    EXPECT_EQ(target.seen, (std::vector<int>{1, 1}));

    invoker->CallAfterFrames(Method(), 0);  // a missing delegate is ignored
    // Takes the remaining entry. The count of 0 also shows that the empty delegate above was never
    // scheduled.
    invoker->RemoveInvokedMethod(Method(&target, &Target::Called));
    EXPECT_EQ(invoker->PendingCalls(), 0);
}

TEST_F(MethodInvokerTest, ACallRemovingItselfWhileRunningStopsItsLoop) {
    // Declared before it is assigned because the lambda refers to it by reference. It has its
    // value by the time the first update runs the call.
    Method self;
    int runs = 0;
    self = Method::Keyed(this, &runs, [&](const std::vector<std::any>&) {
        ++runs;
        // Removes the entry that is being run. The loop must not schedule it again afterwards, so
        // four updates give one run.
        invoker->RemoveInvokedMethod(self);
    });
    invoker->CallAfterFrames(self, 0, true);
    Updates(4);
    EXPECT_EQ(runs, 1);
}

// ---- scene loading ----------------------------------------------------------

class SceneLoaderTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    void SetUp() override {
        world.WriteAsset("Scenes/Level.json", R"({"objects": [{"name": "Ground"}, {"name": "Sky"}]})");
        world.WriteAsset("Scenes/Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
        // A valid scene without any root objects; the loader treats it as a failed load, just like
        // a missing file.
        world.WriteAsset("Scenes/Empty.json", R"({"objects": []})");
    }
    struct Outcome {
        std::vector<std::string> roots;
        int failures = 0;
        bool answered() const { return failures > 0 || !roots.empty(); }
    };
    // The callbacks keep a reference to the outcome, so it has to stay alive until the steps that
    // follow the load are done.
    static SceneLoader::SuccessAction Success(Outcome& outcome) {
        return [&outcome](const std::vector<GameObject*>& roots) {
            for (auto* root : roots) outcome.roots.push_back(root->name());
        };
    }
    static SceneLoader::FailAction Failure(Outcome& outcome) {
        return [&outcome] { ++outcome.failures; };
    }
};

TEST_F(SceneLoaderTest, ReportsTheRootObjectsOfTheLoadedScene) {
    for (bool async : {false, true}) {
        Outcome outcome;
        auto* loader = SceneLoader::Instance();
        if (async) loader->LoadSceneAsync("Level", Success(outcome), Failure(outcome));
        else loader->LoadScene("Level", Success(outcome), Failure(outcome));
        world.Step(4);
        // Roots arrive in the order of the scene file, and the result is the same for both ways of
        // loading.
        EXPECT_EQ(outcome.roots, (std::vector<std::string>{"Ground", "Sky"})) << (async ? "async" : "sync");
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(loader->LoadedScene(), "Level");
    }
}

TEST_F(SceneLoaderTest, AFailedLoadIsReportedAsAFailure) {
    struct Case {
        const char* scene;
        bool async;
    } cases[] = {{"Missing", false}, {"Missing", true}, {"Empty", false}, {"Empty", true}};
    for (const auto& c : cases) {
        Outcome outcome;
        auto* loader = SceneLoader::Instance();
        if (c.async) loader->LoadSceneAsync(c.scene, Success(outcome), Failure(outcome), true);
        else loader->LoadScene(c.scene, Success(outcome), Failure(outcome), true);
        world.Step(4);
        // Exactly one failure and no roots: a load must not be answered twice, nor both ways.
        EXPECT_EQ(outcome.failures, 1) << c.scene << (c.async ? " async" : " sync");
        EXPECT_TRUE(outcome.roots.empty());
        EXPECT_EQ(loader->LoadedScene(), "");
    }
}

TEST_F(SceneLoaderTest, OverlappingLoadsAreEachAnswered) {
    Outcome level, menu;
    SceneLoader::Instance()->LoadSceneAsync("Level", Success(level), Failure(level), true);
    // Starts before the world has stepped, so the first load is still unanswered. Separate
    // outcomes would reveal roots delivered to the wrong caller.
    SceneLoader::Instance()->LoadSceneAsync("Menu", Success(menu), Failure(menu), true);
    world.Step(4);
    EXPECT_EQ(level.roots, (std::vector<std::string>{"Ground", "Sky"}));
    EXPECT_EQ(menu.roots, std::vector<std::string>{"MenuRoot"});
}

// ---- template loading -------------------------------------------------------

class FakeLevel : public ILevelElementRegistry {
public:
    std::vector<std::string> log;
    void AddElement(GameObject* root) override { log.push_back("add " + root->name()); }
    // Reads the name during removal, so the object must still exist when the loader takes it out
    // of the level.
    void RemoveElement(GameObject* root) override { log.push_back("remove " + root->name()); }
};

class TemplateLoaderTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    FakeLevel level;
    TemplateLoader* loader = nullptr;
    int completed = 0, failed = 0;

    void SetUp() override {
        world.WriteAsset("Resources/UI/Panel.json", R"({"objects": [{"name": "Panel", "children": [{"name": "Inner"}]}]})");
        // A static hook that captures the fixture. TearDown clears it so that nothing reaches a
        // destroyed level through it.
        LevelLink::CurrentLevel = [this] { return &level; };
        loader = GameObject::Create("Loader")->AddComponent<TemplateLoader>();
    }
    void TearDown() override { LevelLink::CurrentLevel = nullptr; }
    void Load(const std::string& path) {
        loader->templatePath = path;
        loader->Load([this](GameObject*) { ++completed; }, [this] { ++failed; });
    }
};

TEST_F(TemplateLoaderTest, PlacesTheInstanceUnderItselfAndRegistersIt) {
    Load("UI/Panel");
    // The load is still open when the call returns; the instance arrives during the steps below.
    EXPECT_TRUE(loader->IsLoading);
    world.Step(3);
    ASSERT_TRUE(loader->LoadedObject);
    EXPECT_EQ(loader->LoadedObject->transform()->parent(), loader->transform());
    EXPECT_NE(loader->LoadedObject->transform()->Find("Inner"), nullptr);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(loader->LoadingProgress(), 1.0f);
    EXPECT_EQ(level.log.size(), 1u);

    Load("UI/Panel");  // loaded: ignored
    world.Step(3);
    EXPECT_EQ(completed, 1);

    // A separate reference that turns false once the object is destroyed, which tells a destroyed
    // instance from one that the loader merely let go of.
    Engine::Ref<GameObject> instance = loader->LoadedObject;
    loader->Unload();
    world.Step();
    EXPECT_FALSE(instance);
    // Tests for the prefix "remove " at position 0, leaving the name of the instance open.
    EXPECT_EQ(level.log.back().rfind("remove ", 0), 0u);
    EXPECT_FLOAT_EQ(loader->LoadingProgress(), 0.0f);
}

TEST_F(TemplateLoaderTest, AnEmptyOrUnknownPathFails) {
    Load("");
    // Checked without a step, so the failure callback has to run inside Load itself.
    EXPECT_EQ(failed, 1) << "an empty path fails at once";
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "There isn't any object: "));

    Load("UI/Missing");
    world.Step(3);
    // The counter carries on from the empty path, so 2 means one more failure.
    EXPECT_EQ(failed, 2) << "a path that names nothing fails instead of leaving the caller waiting";
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(loader->IsLoading);
    EXPECT_FALSE(loader->LoadedObject);
    EXPECT_TRUE(level.log.empty());
}

}  // namespace
