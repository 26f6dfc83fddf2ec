// The sample levels fly for real: builds from the sample parts are placed on a
// level's build site, launched with the stick held forward and flown on
// Bullet until they rest; a good build reaches the chunk's goal and a poor one
// does not.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/CameraHolder.h"
#include "game_framework/physics/PhysicsTriggers.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace {

using namespace Scenes::Flarnow::Scripts;
using namespace Scenes::Flarnow::Scripts::Parts;
using LevelChunks::LevelStatistics;
using GameCore::GameController;
using GameCore::GameState;

// Stands in for the on-screen stick: full forward and no sideways input, unless a test changes
// `vertical` before the flight.
struct HeldStick : Forces::IJoystickAxes {
    float vertical = 1;
    float Horizontal() const override { return 0; }
    float Vertical() const override { return vertical; }
};

// Result of one flight. The defaults are also what Fly returns when the scene or the build gives
// it nothing to fly, so a failed setup reads as no goal and place 0.
struct Flight {
    bool goal = false;
    float progress = 0;
    int place = 0;
    // Greatest height above the starting point. It begins at 0 and only grows, so a vehicle that
    // just falls reports 0.
    float peak = 0;
    float distance = 0;
};

class LevelFlight : public ::testing::Test {
protected:
    // The finder hands out the address of the fixture's own stick, so TearDown must clear it
    // before the fixture is destroyed.
    void SetUp() override { Forces::FixedJoystick::SetFinder([this] { return &stick; }); }
    void TearDown() override { Forces::FixedJoystick::SetFinder({}); }

    // Searches the main set by asset name and passes over null entries. An unknown name gives
    // nullptr, which the caller has to check.
    static PartTemplateSO* Template(const std::string& name) {
        for (PartTemplateSO* t : PartsCollectionSO::Instance()->mainSet->templates)
            if (t && t->name() == name) return t;
        return nullptr;
    }

    /// Loads `scene`, places `parts` (template names, root first), launches
    /// with the stick held forward and flies until the run stops.
    Flight Fly(const std::string& scene, const std::vector<std::string>& parts,
               const std::function<void(Engine::Rigidbody&)>& everyFrame = {}) {
        GameController::Instance();
        Engine::SceneManager::LoadScene(scene);
        // The site, the placer and the level are looked up only after these frames, when the
        // scene's objects have had time to start.
        world.Step(3);
        Base* site = Base::Instance();
        PartPlacer* placer = PartPlacer::Instance();
        Game::LevelBase* level = Game::LevelBase::instance();
        // Fly returns a value, and gtest's ASSERT macros work only in functions returning void. So
        // each precondition is an EXPECT for the report, followed by a plain return.
        EXPECT_TRUE(site && placer && level) << scene;
        if (!site || !placer || !level) return {};
        for (const std::string& name : parts) {
            PartTemplateSO* part = Template(name);
            EXPECT_NE(part, nullptr) << name;
            // An unknown part is reported and left out; the remaining parts are still placed and
            // flown.
            if (part) placer->Place(part);
        }
        world.StepSeconds(0.3);
        // as the build view does after the last part; the launch follows at once
        GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
        level->PlayLevel();
        world.Step();
        Engine::Rigidbody* root = site->GetBasePart() ? site->GetBasePart()->ChildRigidbody() : nullptr;
        EXPECT_NE(root, nullptr);
        if (!root) return {};
        // Taken one step after the launch; peak and distance are both measured from here.
        const Engine::Vector3 start = root->position();
        Flight flight;
        // Ends with the run, or after 3600 frames so that a vehicle that never rests cannot hang
        // the test. At that limit the check below fails, but the result is still filled in.
        for (int frame = 0; frame < 60 * 60 && level->IsStarted(); ++frame) {
            world.Step();
            // With a start height of 1 and later heights of 3, 6 and 2, the peak is 5.
            flight.peak = std::max(flight.peak, root->position().y - start.y);
            if (everyFrame) everyFrame(*root);
        }
        EXPECT_FALSE(level->IsStarted()) << "the run ends";
        const Engine::Vector3 end = root->position();
        // Height is set to 0 on both ends so that only ground distance counts: from (0, 1, 0) to
        // (3, 9, 4) is 5.
        flight.distance = Engine::Vector3::Distance(Engine::Vector3(end.x, 0, end.z), Engine::Vector3(start.x, 0, start.z));
        // These statistics are static and belong to the latest run, so they are copied before
        // another flight can replace them.
        flight.goal = LevelStatistics::GoalReached;
        flight.progress = LevelStatistics::Progress;
        flight.place = LevelStatistics::PlayerPlace;
        return flight;
    }

    // Uses the project's own assets, unlike the runner tests, which write their scenes themselves.
    // Changes to the sample levels or parts can therefore change these results.
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    HeldStick stick;
};

TEST_F(LevelFlight, AGoodBuildReachesTheGoalAndAPoorOneDoesNot) {
    // The gap level: the rocket carries the vehicle over the pit to the goal;
    // the small engine drops it into the pit, far from the goal.
    Flight good = Fly("World1_Level2", {"RootBase", "Wheels", "Rocket", "Pilot", "Wings"});
    EXPECT_TRUE(good.goal);
    EXPECT_EQ(good.place, 1);
    EXPECT_GT(good.peak, 4.0f) << "it flew";
    // Only the third part differs from the good build, so the difference in outcome comes from the
    // propulsion.
    Flight poor = Fly("World1_Level2", {"RootBase", "Wheels", "Engine", "Pilot", "Wings"});
    EXPECT_FALSE(poor.goal);
    EXPECT_LT(poor.progress, 2.0f / 3.0f);
    EXPECT_NE(poor.place, 1);
    EXPECT_LT(poor.peak, good.peak);
}

TEST_F(LevelFlight, TheRigFollowsTheRootBodyInFlight) {
    float farthestGap = 0;
    float firstZ = 0, lastZ = 0;
    int frames = 0;
    // The callback runs after each physics step of the run. A failed ASSERT inside it leaves only
    // the lambda, so the flight itself goes on.
    Flight flight = Fly("World1_Level1", {"RootBase", "Wheels", "Rocket", "Pilot", "Wings"}, [&](Engine::Rigidbody& body) {
        auto* rig = GameCore::Camera::CameraHolder::INSTANCE();
        ASSERT_NE(rig, nullptr);
        const Engine::Vector3 at = rig->transform()->position();
        // `frames` goes up in the condition further down, before the speed test, so it counts slow
        // frames too and is 0 only on the first call.
        if (frames == 0) firstZ = at.z;
        lastZ = at.z;
        // once the camera has settled (half a second), it stays close behind the vehicle
        if (++frames > 90 && body.velocity().Magnitude() > 2)
            farthestGap = std::max(farthestGap, Engine::Vector3::Distance(at, body.position()));
    });
    EXPECT_TRUE(flight.goal);
    EXPECT_GT(lastZ - firstZ, 30.0f) << "the rig travelled with the vehicle";
    // The gap is measured only on late, fast frames. If there were none it would stay 0 and pass
    // the upper limit without having tested anything.
    EXPECT_GT(farthestGap, 0.0f);
    EXPECT_LT(farthestGap, 15.0f) << "the rig kept up with the vehicle";
}

TEST_F(LevelFlight, TheGateTriggerOfALevelFiresOnlyDuringARunAndRearmsAtTheRestart) {
    Flight flight = Fly("World1_Level1", {"RootBase", "Wheels", "Rocket", "Pilot", "Wings"});
    // Without a flight to the goal, the checks on the gate would say nothing about the trigger, so
    // the test ends here.
    ASSERT_TRUE(flight.goal);
    auto* gate = Engine::GameObject::Find("World1_Level1/Chunks/Chunk1/Gate");
    ASSERT_NE(gate, nullptr);
    auto* trigger = gate->GetComponent<GameCore::Utils::PhysicsTrigger>();
    ASSERT_NE(trigger, nullptr);
    // The stop ends the trigger's run but keeps the fact that it fired; only the restart clears
    // that.
    EXPECT_TRUE(trigger->Triggered()) << "the vehicle flew through the gate during the run";
    EXPECT_FALSE(trigger->started) << "the run's stop reached the trigger";
    Game::LevelBase::instance()->RestartLevel();
    EXPECT_FALSE(trigger->Triggered()) << "the restart re-armed it";
}

TEST_F(LevelFlight, EveryChunkOfEveryLevelKeepsTheBuildSiteAboveTheGround) {
    for (const char* scene : {"World1_Level1", "World1_Level2", "World1_Level3", "World2_Level1", "World2_Level2"}) {
        for (int chunk = 0; chunk < 3; ++chunk) {
            SCOPED_TRACE(std::string(scene) + " chunk " + std::to_string(chunk));
            // The chunk is chosen before the load, so that the scene comes up with it as the
            // current one.
            LevelChunks::LevelChunksController::SetCurrentChunk(chunk);
            Engine::SceneManager::LoadScene(scene);
            world.Step(3);
            auto* chunks = LevelChunks::LevelChunksController::Instance();
            ASSERT_NE(chunks, nullptr);
            // Levels may have fewer than three chunks: with two, index 2 is skipped. The count is
            // known only after the scene has loaded.
            if (chunk >= chunks->ChunksCount()) continue;
            Base* site = Base::Instance();
            ASSERT_NE(site, nullptr);
            Engine::RaycastHit hit;
            // Casts straight down for at most 5 units. The mask has only bit 12 set, so colliders
            // on other layers, such as parts of the site, cannot be hit in place of the ground.
            ASSERT_TRUE(Engine::Physics::Raycast(site->transform()->position(), Engine::Vector3(0, -1, 0), hit, 5.0f,
                                                 1 << 12))
                << "ground under the site";
            // Accepts distances from 0.57 to 0.67.
            EXPECT_NEAR(hit.distance, 0.62f, 0.05f) << "the site stands at its designed height";
        }
    }
}

TEST_F(LevelFlight, EachPartTypeOffersTemplatesOfDifferentStrength) {
    // Collects a template's force values, then the masses of its bodies, then the durations of its
    // force points. Two templates count as different if any number differs or if the lists differ
    // in length.
    auto statistics = [](PartTemplateSO* part) {
        Engine::GameObject* object = part->TemplateObject();
        std::vector<float> numbers;
        if (auto* instance = object->GetComponent<PartInstance>())
            numbers.insert(numbers.end(), {instance->forceStatistics.Force, instance->forceStatistics.Drag,
                                           instance->forceStatistics.DragForce});
        for (auto* body : object->GetComponentsInChildren<Engine::Rigidbody>(true)) numbers.push_back(body->mass());
        for (auto* point : object->GetComponentsInChildren<Forces::ForcePoint>(true)) numbers.push_back(point->duration);
        return numbers;
    };
    auto* parts = PartsCollectionSO::Instance();
    ASSERT_NE(parts, nullptr);
    // An exact count, so adding or removing a part type means changing this number.
    ASSERT_EQ(parts->Types().size(), 5u);
    for (PartTypeSO* type : parts->Types()) {
        SCOPED_TRACE(type->name());
        auto templates = parts->GetTemplatesByType(type);
        // Ends the test before the two index accesses below if a type has fewer than two
        // templates. Further templates are not compared.
        ASSERT_GE(templates.size(), 2u);
        EXPECT_NE(statistics(templates[0]), statistics(templates[1]));
    }
}

// While tuning content: FLIGHT_SCENE and FLIGHT_PARTS (space separated) fly one build and print it.
TEST_F(LevelFlight, TuningProbe) {
    const char* scene = std::getenv("FLIGHT_SCENE");
    const char* parts = std::getenv("FLIGHT_PARTS");
    // Both variables are needed; without them the probe is skipped, so an ordinary test run does
    // not fly it.
    if (!scene || !parts) GTEST_SKIP() << "set FLIGHT_SCENE and FLIGHT_PARTS to probe a build";
    std::vector<std::string> names;
    std::istringstream in(parts);
    // Splits at any whitespace, so a part whose name contains a space cannot be given. As in Fly,
    // the root part comes first.
    for (std::string name; in >> name;) names.push_back(name);
    // Optional; without it the stick stays fully forward. Text that is not a number is read as 0,
    // which is a stick at rest.
    if (const char* v = std::getenv("FLIGHT_STICK")) stick.vertical = std::strtof(v, nullptr);
    // The probe sets no expectations for the result, but the checks inside Fly still apply, such
    // as unknown part names or a run that does not end.
    Flight f = Fly(scene, names);
    std::printf("%s [%s]: goal %d progress %.2f place %d peak %.1f distance %.1f\n", scene, parts, f.goal, f.progress,
                f.place, f.peak, f.distance);
}

}  // namespace
