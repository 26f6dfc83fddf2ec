/*
 * Tests for the level runner and the small helper components around it. Most tests write a scene
 * as JSON, load it through the fixture, find components by their path under the "Level" root,
 * drive the runner or the simulated clock, and read the result back from the engine. Simulated
 * time moves when the test world is stepped, so a check placed right after a call sees its
 * immediate effect, and one placed after a step sees what waited for the frame or the physics.
 * Tests that listen to events attach their listeners after the load and therefore miss whatever
 * the load itself raised.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "engine/media/Director.h"
#include "engine/media/Media.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/JointRepair.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/LevelUtilities.h"

namespace {

using namespace Game;
using namespace Game::Elements;
using GameCore::GameController;
using GameCore::GameState;
using Engine::KeyCode;
using Engine::Vector3;

// Holds the world and the loaded runner. The level pointer stays null until LoadLevel has
// succeeded, so a test that loads its own scene must not use it.
class LevelUtilitiesTest : public ::testing::Test {
protected:
    // The world is a member and is built before SetUp runs, so the controller is created inside a
    // live world and before any scene loads.
    void SetUp() override { GameController::Instance(); }

    /// Loads a level whose root holds the runner and its hot keys; `children` is the JSON of its children.
    void LoadLevel(const std::string& children) {
        // The children text is pasted between the square brackets of a JSON array: an empty string
        // gives a level without children, and several objects need commas between them.
        world.WriteAsset("Scenes/Utilities.json",
                         R"({"objects": [{"name": "Level", "components": [{"type": "Game.LevelBase"},)"
                         R"({"type": "Game.LevelBaseHotKeys"}], "children": [)" + children + "]}]}");
        Engine::SceneManager::LoadScene("Utilities");
        // One frame passes after the load, so the tests begin with a level that has already had
        // its first step.
        world.Step();
        level = LevelBase::instance();
        ASSERT_NE(level, nullptr);
    }
    // The path is relative to the "Level" root, so "Time/Walker" means Level/Time/Walker. An
    // unknown path gives null, but the root itself must exist, because its transform is read
    // without a check.
    Engine::GameObject* Child(const std::string& path) {
        Engine::Transform* found = Engine::GameObject::Find("Level")->transform()->Find(path);
        return found ? found->gameObject() : nullptr;
    }
    // The press and the release each get their own frame. Without the step after the release,
    // pressing the same key twice in a row would not show up as two separate presses.
    void Press(KeyCode key) {
        Engine::Input::InjectKeyDown(key);
        world.Step();
        Engine::Input::InjectKeyUp(key);
        world.Step();
    }

    Engine::TestWorld world;
    LevelBase* level = nullptr;
};

// ---- hot keys ----

struct KeyCase {
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // or underscores, as GoogleTest requires.
    const char* name;
    std::vector<KeyCode> keys;
    bool started;
    // Counts launches rather than telling whether the level runs now: after play and stop it is
    // still 1.
    int startCount;
    GameState state;
};

class HotKeys : public LevelUtilitiesTest, public ::testing::WithParamInterface<KeyCase> {};

// The keys are pressed in order on a fresh level and the runner is compared once, after the last
// of them.
TEST_P(HotKeys, EachKeyRunsItsRunnerOperation) {
    LoadLevel("");
    for (KeyCode key : GetParam().keys) Press(key);
    EXPECT_EQ(level->IsStarted(), GetParam().started);
    EXPECT_EQ(level->StartCount(), GetParam().startCount);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GetParam().state);
}

// The rows separate the three observed values. Play followed by stop leaves started false but the
// state at GAMEPLAY, while game over and restart also change the state. A second play leaves the
// launch count at 1, and a restart does not bring it back to 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeys,
    ::testing::Values(KeyCase{"none", {}, false, 0, GameState::BUILD},
                      KeyCase{"play", {KeyCode::P}, true, 1, GameState::GAMEPLAY},
                      KeyCase{"playTwice", {KeyCode::P, KeyCode::P}, true, 1, GameState::GAMEPLAY},
                      KeyCase{"stopKeepsTheState", {KeyCode::P, KeyCode::S}, false, 1, GameState::GAMEPLAY},
                      KeyCase{"gameOver", {KeyCode::P, KeyCode::Q}, false, 1, GameState::GAME_OVER},
                      KeyCase{"restart", {KeyCode::P, KeyCode::R}, false, 1, GameState::BUILD},
                      KeyCase{"otherKey", {KeyCode::T}, false, 0, GameState::BUILD}),
    [](const auto& info) { return std::string(info.param.name); });

// This scene has the hot keys but no runner, so each of the four operations has to cope with a
// missing instance. LoadLevel cannot be used here, since it always adds a runner and asserts that
// it exists.
TEST_F(LevelUtilitiesTest, HotKeysWithoutARunnerDoNothing) {
    world.WriteAsset("Scenes/Keys.json", R"({"objects": [{"name": "Keys", "components": [{"type": "Game.LevelBaseHotKeys"}]}]})");
    Engine::SceneManager::LoadScene("Keys");
    world.Step();
    for (KeyCode key : {KeyCode::R, KeyCode::P, KeyCode::S, KeyCode::Q}) Press(key);
    EXPECT_EQ(LevelBase::instance(), nullptr);
}

// ---- time scale ----

TEST_F(LevelUtilitiesTest, AnimatorsRunOnTheGameplayTimeScale) {
    // The state lasts 4 s and does not loop, so its normalized time cannot wrap during the test.
    // Two seconds at scale 0.5 are 1 s of animation, which is 1 / 4 = 0.25 of the state.
    LoadLevel(R"({"name": "Time", "components": [{"type": "Game.Scripts.TimeManager", "fields": {"gameplayTimeScale": 0.5}}],
                  "children": [{"name": "Walker", "components": [{"type": "Engine.Animator", "fields": {
                      "defaultState": "Walk", "states": [{"name": "Walk", "length": 4, "loop": false}]}}]}]})");
    auto* manager = Game::Scripts::TimeManager::Instance();
    ASSERT_NE(manager, nullptr);
    auto* animator = Child("Time/Walker")->GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->enabled()) << "the engine no longer advances it";
    // The time is measured as a difference because the load has already stepped the world once.
    const float before = animator->normalizedTime();
    world.StepSeconds(2);
    EXPECT_NEAR(animator->normalizedTime() - before, 0.25f, 0.02f) << "2 s at half speed over a 4 s state";

    // A scale that is not a number is refused and the previous 0.5 stays. Zero, used next, is a
    // valid scale and means a standstill.
    manager->SetGameplayTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(manager->GameplayTimeScale(), 0.5f);
    manager->SetGameplayTimeScale(0);
    const float frozen = animator->normalizedTime();
    world.StepSeconds(1);
    EXPECT_EQ(animator->normalizedTime(), frozen);
}

// The director lasts 10 s, so the few seconds stepped here never reach its end, and its time
// reflects the scale alone.
TEST_F(LevelUtilitiesTest, TimelineDirectorsPlayAtTheGameplayTimeScale) {
    LoadLevel(R"({"name": "Time", "components": [{"type": "Game.Scripts.TimeManager", "fields": {"gameplayTimeScale": 0.5}}],
                  "children": [{"name": "Intro", "components": [{"type": "Engine.PlayableDirector", "fields": {
                      "duration": 10, "extrapolationMode": "Hold"}}]}]})");
    auto* manager = Game::Scripts::TimeManager::Instance();
    ASSERT_NE(manager, nullptr);
    auto* director = Child("Time/Intro")->GetComponent<Engine::PlayableDirector>();
    ASSERT_NE(director, nullptr);
    ASSERT_EQ(manager->directors.size(), 1u);
    // One frame is stepped before the first reading, so the measured span starts with the director
    // already under the manager's scale.
    world.Step();
    const double before = director->time();
    world.StepSeconds(2);
    EXPECT_NEAR(director->time() - before, 1.0, 0.05) << "2 s at half speed";
    // The scale is also visible as the speed of the director's first root playable, not just in
    // the time that has passed.
    EXPECT_EQ(director->GetRootPlayableSpeed(0), 0.5);

    manager->SetGameplayTimeScale(0);
    // The new scale gets one frame to reach the director before the frozen time is read; a reading
    // taken earlier could still move by that frame.
    world.Step();
    const double frozen = director->time();
    world.StepSeconds(1);
    EXPECT_NEAR(director->time(), frozen, 1e-9);
}

// ---- bodies put back at a restart ----

TEST_F(LevelUtilitiesTest, APhysicElementIsPutBackOnTheStepAfterARestart) {
    // The crate carries a rotation constraint of its own, so the test can tell constraints that
    // were put back from constraints that were merely cleared.
    LoadLevel(R"({"name": "Crate", "transform": {"position": [0, 5, 0]},
                  "components": [{"type": "Engine.BoxCollider"}, {"type": "Engine.Rigidbody", "fields": {"constraints": "FreezeRotationX"}},
                                 {"type": "Game.Elements.PhysicElement"}]})");
    auto* crate = Child("Crate");
    auto* body = crate->GetComponent<Engine::Rigidbody>();
    auto* element = crate->GetComponent<PhysicElement>();
    ASSERT_TRUE(body && element);
    EXPECT_TRUE(body->isKinematic()) << "frozen by the level start's reset";
    // The reset done at the level start also leaves a restore pending; this wait lets it finish
    // before the launch.
    world.StepSeconds(0.1);
    EXPECT_FALSE(element->RestorePending());
    EXPECT_EQ(body->constraints(), Engine::RigidbodyConstraints::FreezeRotationX);

    level->PlayLevel();
    EXPECT_FALSE(body->isKinematic());
    world.StepSeconds(0.5);
    // Half a second of free fall from a height of 5 covers about 0.5 * 9.81 * 0.25 = 1.2 m, well
    // past the 4.5 limit.
    EXPECT_LT(body->position().y, 4.5f) << "it falls once freed";

    // The restart works in two stages. At once the body becomes kinematic, loses its constraints
    // and is marked as pending; the pose and the constraints come back on a later step.
    level->RestartLevel();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(element->RestorePending());
    EXPECT_EQ(body->constraints(), Engine::RigidbodyConstraints::None);
    // A rendered frame does not have to contain a physics step, so the loop waits for the flag,
    // with ten frames as the limit.
    for (int frame = 0; frame < 10 && element->RestorePending(); ++frame) world.Step();
    EXPECT_FALSE(element->RestorePending());
    EXPECT_NEAR(body->position().y, 5.0f, 1e-4f);
    EXPECT_EQ(body->constraints(), Engine::RigidbodyConstraints::FreezeRotationX);
    EXPECT_EQ(body->velocity(), Vector3{});
}

/// Counts the restores of its body and reads the pose at that moment.
class RestoreProbe : public PhysicElement {
public:
    int restored = 0;
    float heightAtRestore = 0;

protected:
    // Reading the height inside the hook proves the order: the body must already be back in place
    // when the hook runs, not at some later time.
    void RigidBodyRestored() override {
        ++restored;
        heightAtRestore = RigidBody()->position().y;
    }
};

TEST_F(LevelUtilitiesTest, TheRestoredHookRunsOnceAfterTheBodyIsBack) {
    // The type is registered before the load because the scene names it by this string. The base
    // class and the three level interfaces are listed again for the derived type.
    Engine::TypeRegistry::Class<RestoreProbe>("Tests.Vehicle.RestoreProbe")
        .Base<PhysicElement>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>();
    LoadLevel(R"({"name": "Crate", "transform": {"position": [0, 3, 0]},
                  "components": [{"type": "Engine.BoxCollider"}, {"type": "Engine.Rigidbody"}, {"type": "Tests.Vehicle.RestoreProbe"}]})");
    auto* probe = Child("Crate")->GetComponent<RestoreProbe>();
    ASSERT_NE(probe, nullptr);
    world.StepSeconds(0.1);
    // The count is already 1 before the first launch, so the restart below has to bring it to
    // exactly 2. The launch itself adds nothing.
    EXPECT_EQ(probe->restored, 1) << "the level start's reset";
    level->PlayLevel();
    world.StepSeconds(0.5);
    level->RestartLevel();
    world.StepSeconds(0.5);
    EXPECT_EQ(probe->restored, 2);
    EXPECT_NEAR(probe->heightAtRestore, 3.0f, 1e-4f);
}

// With no body to put back, a restart must not leave a restore pending that could never finish.
TEST_F(LevelUtilitiesTest, APhysicElementWithoutABodyIsHarmless) {
    LoadLevel(R"({"name": "Empty", "components": [{"type": "Game.Elements.PhysicElement"}]})");
    auto* element = Child("Empty")->GetComponent<PhysicElement>();
    level->PlayLevel();
    level->RestartLevel();
    world.Step();
    EXPECT_FALSE(element->RestorePending());
}

// ---- relays ----

TEST_F(LevelUtilitiesTest, TheEventsTriggerRaisesOneEventPerHook) {
    LoadLevel(R"({"name": "Relay", "components": [{"type": "Game.Elements.ElementsTriggers.EventsElementTrigger"}]})");
    auto* trigger = Child("Relay")->GetComponent<ElementsTriggers::EventsElementTrigger>();
    ASSERT_NE(trigger, nullptr);
    std::vector<std::string> raised;
    // The first entry spells out its pair type, which fixes the element type for the braced
    // entries after it. Each listener copies the name, since the loop variable is gone by the time
    // the event fires.
    for (auto [event, name] : {std::pair{&trigger->Inited, "inited"}, {&trigger->Started, "started"},
                               {&trigger->Stopped, "stopped"}, {&trigger->Reseted, "reseted"}})
        event->AddListener([&raised, name, trigger] { raised.push_back(std::string(name) + (trigger->Triggered() ? "+" : "")); });

    // Set by hand so that the "+" suffix shows which events are raised while the flag is still on.
    trigger->SetTriggered(true);
    level->PlayLevel();
    level->StopLevel();
    level->RestartLevel();
    // "stopped" appears twice because a restart stops the level again even after StopLevel.
    // "inited" is absent since the init ran during the load, before the listeners were attached.
    EXPECT_EQ(raised, (std::vector<std::string>{"started+", "stopped+", "stopped+", "reseted"}))
        << "the reset clears the flag before it raises its event";
}

// The holder stands at x = 10, so keeping the world position (1, 2, 3) turns the rider's local
// position into (-9, 2, 3). A reparent that kept the local values would move the rider to x = 11.
TEST_F(LevelUtilitiesTest, ReparentingAtLaunchKeepsTheWorldPose) {
    LoadLevel(R"({"name": "Holder", "transform": {"position": [10, 0, 0]}},
                 {"name": "Rider", "transform": {"position": [1, 2, 3]},
                  "components": [{"type": "GameplayUtils.ReparentAfterStart", "fields": {"newPapa": {"ref": "Level/Holder", "component": "Engine.Transform"}}}]})");
    auto* rider = Child("Rider");
    ASSERT_NE(rider, nullptr);
    level->PlayLevel();
    EXPECT_EQ(rider->transform()->parent(), Child("Holder")->transform());
    EXPECT_NEAR((rider->transform()->position() - Vector3{1, 2, 3}).Magnitude(), 0.0f, 1e-5f);
}

TEST_F(LevelUtilitiesTest, EnablingAndDisablingRaiseTheirEvents) {
    LoadLevel(R"({"name": "Sender", "components": [{"type": "Game.Elements.EnabledEventSender"}]})");
    auto* sender = Child("Sender")->GetComponent<EnabledEventSender>();
    std::vector<std::string> raised;
    sender->OnEnabledEvent.AddListener([&] { raised.push_back("enabled"); });
    sender->OnDisabledEvent.AddListener([&] { raised.push_back("disabled"); });
    sender->SetEnabled(false);
    sender->SetEnabled(true);
    // Switching off the whole object raises the disabled event as well, although the component's
    // own switch was left on.
    Child("Sender")->SetActive(false);
    EXPECT_EQ(raised, (std::vector<std::string>{"disabled", "enabled", "disabled"}));
}

// The ball falls from 5 through the thin trigger at height 3 and onto the ground box, whose top is
// at 0.5. The order of the messages follows from that path.
TEST_F(LevelUtilitiesTest, TheContactListenerRelaysTriggersAndCollisionsWithTheOtherCollider) {
    LoadLevel(R"({"name": "Ground", "components": [{"type": "Engine.BoxCollider", "fields": {"size": [20, 1, 20]}}]},
                 {"name": "Gate", "transform": {"position": [0, 3, 0]},
                  "components": [{"type": "Engine.BoxCollider", "fields": {"isTrigger": true, "size": [4, 0.2, 4]}}]},
                 {"name": "Ball", "transform": {"position": [0, 5, 0]},
                  "components": [{"type": "Engine.SphereCollider"}, {"type": "Engine.Rigidbody"},
                                 {"type": "Scenes.Flarnow.Scripts.CollisionsMessageListener"}]})");
    auto* listener = Child("Ball")->GetComponent<Scenes::Flarnow::Scripts::CollisionsMessageListener>();
    ASSERT_NE(listener, nullptr);
    std::vector<std::string> raised;
    // Collisions and triggers may name no collider, and the helper then gives "none" instead of
    // reading through null.
    auto name = [](Engine::Collider* collider) { return collider ? collider->gameObject()->name() : std::string("none"); };
    listener->TriggerEnter.Add([&](Engine::Collider* other) { raised.push_back("trigger enter " + name(other)); });
    listener->TriggerExit.Add([&](Engine::Collider* other) { raised.push_back("trigger exit " + name(other)); });
    listener->CollisionEnter.Add([&](const Engine::Collision& c) { raised.push_back("collision enter " + name(c.collider)); });
    listener->CollisionExit.Add([&](const Engine::Collision& c) { raised.push_back("collision exit " + name(c.collider)); });

    world.StepSeconds(3);
    // The fall takes about a second of the three. Bounces may append further messages, so a
    // minimum count and the first three entries are checked.
    ASSERT_GE(raised.size(), 3u);
    EXPECT_EQ(raised[0], "trigger enter Gate");
    EXPECT_EQ(raised[1], "trigger exit Gate");
    EXPECT_EQ(raised[2], "collision enter Ground");
}

// ---- the player rescue ----

TEST_F(LevelUtilitiesTest, ThePlayerRescueLandsOnThePathOneMetreAboveAndStopsTheBodies) {
    // The path runs along the x axis from 0 to 100. Starting at (30, 7, 4), the rescuer lands at
    // (30, 8, 0): x and z come from the path, while the height is its own 7 plus 1, not the path's
    // height plus 1.
    LoadLevel(R"({"name": "Site", "components": [{"type": "Scenes.Flarnow.Scripts.Base",
                      "fields": {"mainPath": {"ref": "Level/Path", "component": "Scenes.Flarnow.Scripts.SplinePath"}}}]},
                 {"name": "Path", "components": [{"type": "Scenes.Flarnow.Scripts.SplinePath"}], "children": [
                     {"name": "P0", "transform": {"position": [0, 0, 0]}}, {"name": "P1", "transform": {"position": [100, 0, 0]}}]},
                 {"name": "Car", "children": [
                     {"name": "Rescuer", "transform": {"position": [30, 7, 4]},
                      "components": [{"type": "Scenes.Flarnow.Scripts.Parts.RescuePlayerCar"}]},
                     {"name": "Body", "components": [{"type": "Engine.BoxCollider"}, {"type": "Engine.Rigidbody", "fields": {"useGravity": false}}]}]})");
    auto* rescue = Child("Car/Rescuer")->GetComponent<Scenes::Flarnow::Scripts::Parts::RescuePlayerCar>();
    auto* body = Child("Car/Body")->GetComponent<Engine::Rigidbody>();
    ASSERT_TRUE(rescue && body);
    // The scene sets the path on the Site object alone, so the rescuer must have taken it from
    // there.
    ASSERT_NE(rescue->mainPath.Get(), nullptr);
    // The body is a sibling of the rescuer under Car, so the search has to reach beyond the
    // rescuer's own children.
    EXPECT_EQ(rescue->AllBodies().size(), 1u);
    body->SetVelocity({3, 0, 0});
    body->SetAngularVelocity({0, 1, 0});

    rescue->Rescue();
    const Vector3 at = Child("Car/Rescuer")->transform()->position();
    EXPECT_NEAR(at.x, 30, 1e-3f);
    EXPECT_NEAR(at.y, 8, 1e-3f);
    EXPECT_NEAR(at.z, 0, 1e-3f);
    EXPECT_EQ(body->velocity(), Vector3{});
    EXPECT_EQ(body->angularVelocity(), Vector3{});
    EXPECT_FALSE(body->isKinematic()) << "only the velocities change";

    // The rescue takes its 0.5 s: another asked for meanwhile is ignored.
    EXPECT_TRUE(rescue->IsRescuing());
    // Moves the rescuer off the path, so that a second rescue, if it ran, would be visible as a
    // jump back to z = 0.
    Child("Car/Rescuer")->transform()->SetPosition({60, 2, 9});
    world.StepSeconds(0.3);
    rescue->Rescue();
    EXPECT_EQ(Child("Car/Rescuer")->transform()->position(), (Vector3{60, 2, 9}));
    // Together with the first wait this makes 0.6 s, past the 0.5 s of the rescue, so the next
    // request is accepted.
    world.StepSeconds(0.3);
    EXPECT_FALSE(rescue->IsRescuing());
    // The player asks with the slash key.
    Engine::Input::InjectKeyDown(Engine::KeyCode::Slash);
    world.Step();
    Engine::Input::InjectKeyUp(Engine::KeyCode::Slash);
    world.Step();
    EXPECT_NEAR(Child("Car/Rescuer")->transform()->position().z, 0, 1e-3f);
    // The height before the key press was 2, so one metre is added again, this time giving 3.
    EXPECT_NEAR(Child("Car/Rescuer")->transform()->position().y, 3, 1e-3f);
}

// No object in this scene supplies a path. The rescue must then leave the position alone, without
// even adding the metre of height.
TEST_F(LevelUtilitiesTest, ThePlayerRescueWithoutAPathStaysPut) {
    LoadLevel(R"({"name": "Rescuer", "transform": {"position": [3, 4, 5]},
                  "components": [{"type": "Scenes.Flarnow.Scripts.Parts.RescuePlayerCar"}]})");
    auto* rescue = Child("Rescuer")->GetComponent<Scenes::Flarnow::Scripts::Parts::RescuePlayerCar>();
    rescue->Rescue();
    EXPECT_EQ(Child("Rescuer")->transform()->position(), (Vector3{3, 4, 5}));
}

}  // namespace
