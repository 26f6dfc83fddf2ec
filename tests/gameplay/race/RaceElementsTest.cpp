// Water buoyancy and the race elements: the formulas against hand-computed
// tables on the recording body, and the volumes, boosts and enemy cars on Bullet
// across runs and restarts.

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/testing/FakeBody.h"
#include "engine/testing/TestWorld.h"
#include "gameplay/race/RaceElements.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/SplinePath.h"
#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "game_framework/GameController.h"
#include "game_framework/physics/LayerConfig.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using Engine::FakeBody;
using Engine::Vector3;
using Scenes::Flarnow::Scripts::CarryInWater;
using Scenes::Flarnow::Scripts::Water;

TEST(WaterFormula, LiftAndDragAtThreeDepths) {
    // surface and top at 0, factor = depth + 1 (a straight curve), drag 2, angular
    // drag 0.5, displacement 1, step 0.02, gravity -9.81: lift = 9.81 f 0.02.
    const auto curve = Engine::AnimationCurve::Linear(1, 1, 3, 3);
    struct Case {
        float y, f;
    } cases[] = {{-0.5f, 1.5f}, {-1.0f, 2.0f}, {-2.0f, 3.0f}};
    for (const Case& c : cases) {
        FakeBody body;
        body.positionValue = Vector3(0, c.y, 0);
        EXPECT_TRUE(CarryInWater(body, 0, 0, curve, 2, 0.5f, 1, Engine::ForceMode::Force, 0.02f, Vector3(0, -9.81f, 0)));
        EXPECT_FLOAT_EQ(body.dragValue, 2 * c.f) << c.y;
        EXPECT_FLOAT_EQ(body.angularDragValue, 0.5f * c.f) << c.y;
        ASSERT_EQ(body.calls.size(), 1u);
        EXPECT_NEAR(body.calls[0].vector.y, 9.81f * c.f * 0.02f, 1e-5f) << c.y;
    }
    FakeBody above;
    above.positionValue = Vector3(0, 0.5f, 0);
    // A drag of 7 is unlike any value the water would set here, so an unwanted write shows.
    above.dragValue = 7;
    EXPECT_FALSE(CarryInWater(above, 0, 0, curve, 2, 0.5f, 1, Engine::ForceMode::Force, 0.02f, Vector3(0, -9.81f, 0)));
    EXPECT_FLOAT_EQ(above.dragValue, 7) << "above the surface the body keeps its last drag";
    EXPECT_TRUE(above.calls.empty());
    FakeBody impulse;
    impulse.positionValue = Vector3(0, -1, 0);
    CarryInWater(impulse, 0, 0, curve, 2, 0.5f, 1, Engine::ForceMode::VelocityChange, 0.02f, Vector3(0, -9.81f, 0));
    EXPECT_EQ(impulse.calls.at(0).mode, Engine::ForceMode::VelocityChange) << "the designer's force mode";
}

TEST(RaceFormulas, BoostAntiRollAndSplash) {
    FakeBody body;
    Zandrel::Gameplay::SpeedBoost::Push(body, Vector3::Right());
    EXPECT_FLOAT_EQ(body.Total("AddForce").x, 60000);
    using Zandrel::Gameplay::StabilizingBars;
    // (0.6 - 0.5) / 0.2 = 0.5: how far the contact at -0.6 lies beyond the 0.5 radius, as a share
    // of the suspension distance.
    EXPECT_FLOAT_EQ(StabilizingBars::Travel(-0.6f, 0.5f, 0.2f), 0.5f);
    EXPECT_FLOAT_EQ(StabilizingBars::Travel(-0.6f, 0.5f, 0), 1) << "no travel: extended, never a division by 0";
    EXPECT_FLOAT_EQ(StabilizingBars::Anti(0.5f, 1, 5000), -2500);
    using Zandrel::Gameplay::WaterBuoyancy;
    // The splash grows with speed over gravity, 19.62 / 9.81 = 2; with no gravity to divide by it
    // falls back to 1.
    EXPECT_FLOAT_EQ(WaterBuoyancy::SplashScale(Vector3(0, -19.62f, 0), Vector3(0, -9.81f, 0)), 2);
    EXPECT_FLOAT_EQ(WaterBuoyancy::SplashScale(Vector3(0, -5, 0), Vector3::Zero()), 1);
}

TEST(EnemyCarFormula, StopsAtThePathsEndAndStopsPushingAboveTopSpeed) {
    using Zandrel::Gameplay::EnemyAI::EnemyCar;
    FakeBody body;
    Engine::Quaternion rotation = Engine::Quaternion::Identity();
    // The path position is a share from 0 to 1 and the car looks one step ahead: 0.995 + 0.01
    // passes 1 and ends the drive, 0.985 + 0.01 = 0.995 does not.
    EXPECT_FALSE(EnemyCar::Drive(body, Vector3::Zero(), rotation, Vector3(0, 0, 1), 0.995f, 0.01f, 100, 40, 3, 0.02f));
    EXPECT_TRUE(body.calls.empty()) << "past the end it coasts";
    EXPECT_TRUE(EnemyCar::Drive(body, Vector3::Zero(), rotation, Vector3(0, 0, 1), 0.985f, 0.01f, 100, 40, 3, 0.02f));
    EXPECT_NEAR(body.Total("AddForce").z, 100, 1e-3f) << "a step before the end it still drives";
    FakeBody fast;
    // At 50, above the top speed of 40, the recorded pushes have to sum to zero.
    fast.velocityValue = Vector3(0, 0, 50);
    EnemyCar::Drive(fast, Vector3::Zero(), rotation, Vector3(0, 0, 1), 0.5f, 0.01f, 100, 40, 3, 0.02f);
    EXPECT_NEAR(fast.Total("AddForce").z, 0, 1e-3f);
}

// ---- on Bullet ----

class WaterOnBullet : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::LayerMask::SetLayerName(9, "BasePart");
        auto* volume = Engine::GameObject::Create("Water");
        // The box is 10 high around y -5, so it reaches from -10 up to 0, and the Top child at
        // local +5 sits on the surface at y 0.
        volume->transform()->SetPosition(Vector3(0, -5, 0));
        auto* box = volume->AddComponent<Engine::BoxCollider>();
        box->SetSize(Vector3(40, 10, 40));
        box->SetIsTrigger(true);
        auto* top = Engine::GameObject::Create("Top", volume->transform());
        top->transform()->SetLocalPosition(Vector3(0, 5, 0));
        water = volume->AddComponent<Water>();
        water->top = top->transform();
        water->waterDrag = 1;
        water->waterAngularDrag = 1;
        // Depth runs from 0 to 10 in this box, and the factor is read at depth + 1, so keys from 1
        // to 11 cover the whole of it.
        water->deepness = Engine::AnimationCurve::Linear(1, 1, 11, 11);
        // OnInit is called by hand, after top, drags and curve are set, as no level is there to do
        // it.
        water->OnInit();
    }

    // With root set, the body gets layer 9 and a BasePart, which make the water take it for the
    // vehicle's main piece. The dry drag of 0.1 is the value the tests expect back when a body
    // leaves or the level resets.
    Engine::Rigidbody* Body(const std::string& name, const Vector3& at, bool root) {
        auto* object = Engine::GameObject::Create(name);
        object->transform()->SetPosition(at);
        if (root) {
            object->SetLayer(9);
            object->AddComponent<Scenes::Flarnow::Scripts::Parts::BasePart>();
        }
        auto* body = object->AddComponent<Engine::Rigidbody>();
        body->SetDrag(0.1f);
        object->AddComponent<Engine::SphereCollider>();
        return body;
    }

    Engine::TestWorld world;
    Water* water = nullptr;
};

TEST_F(WaterOnBullet, AWingBeforeTheRootIsNotCarried) {
    water->OnLevelStart();
    // The wing starts at y 1 and has 30 steps to fall in alone. Entry is the moment that counts:
    // when the root arrives later, the wing is already inside and does not enter again.
    auto* wing = Body("Wing", Vector3(0, 1, 0), false);
    world.Step(30);
    EXPECT_FALSE(water->Carries(wing)) << "no root piece in the water yet";
    EXPECT_TRUE(wing->useGravity());
    auto* root = Body("Root", Vector3(3, 1, 0), true);
    world.Step(30);
    EXPECT_TRUE(water->Carries(root));
    EXPECT_FALSE(root->useGravity());
    EXPECT_FALSE(water->Carries(wing)) << "it entered before the root piece";
    EXPECT_GT(root->drag(), 0.5f) << "water drag";
}

TEST_F(WaterOnBullet, ARestartGivesEveryCarriedBodyItsWeightBack) {
    water->OnLevelStart();
    auto* root = Body("Root", Vector3(0, 1, 0), true);
    auto* crate = Body("Crate", Vector3(3, 1, 0), false);
    world.Step(40);
    ASSERT_TRUE(water->Carries(crate));
    ASSERT_FALSE(crate->useGravity());
    // The reset comes while both bodies are still under water, so no exit event restores them; the
    // water has to do it from its own list.
    water->OnLevelReset();
    EXPECT_TRUE(root->useGravity());
    EXPECT_TRUE(crate->useGravity()) << "a body left in the water is not weightless after a restart";
    EXPECT_FLOAT_EQ(crate->drag(), 0.1f);
    EXPECT_TRUE(water->rigidbodies.empty());
    // a second run in the same water carries again
    water->OnLevelStart();
    // Lifting the root to y 3 takes it out of the volume, so that falling back in counts as a new
    // entry for the second run.
    root->transform()->SetPosition(Vector3(0, 3, 0));
    root->SetVelocity(Vector3::Zero());
    world.Step(60);
    EXPECT_TRUE(water->Carries(root));
}

TEST_F(WaterOnBullet, ALeavingBodyGoesOnAtHalfItsVelocityWithItsDryDrag) {
    water->OnLevelStart();
    auto* root = Body("Root", Vector3(0, 1, 0), true);
    world.Step(30);
    ASSERT_TRUE(water->Carries(root));
    // thrown out sideways beyond the volume
    root->transform()->SetPosition(Vector3(30, -2, 0));
    root->SetVelocity(Vector3(10, 0, 0));
    world.Step(2);
    EXPECT_FALSE(water->Carries(root));
    EXPECT_TRUE(root->useGravity());
    EXPECT_FLOAT_EQ(root->drag(), 0.1f);
    EXPECT_LT(root->velocity().x, 6.0f);
}

TEST(CoinAndFinishLine, TheRootPieceTakesTheCoinAndRestartsAtTheLineButARivalDoesNot) {
    Engine::TestWorld world;
    Engine::LayerMask::SetLayerName(9, "BasePart");
    GameCore::GameController::Instance();
    world.WriteAsset("Scenes/Race.json", R"({"objects": [{"name": "Race", "components": [{"type": "Game.LevelBase"}]}]})");
    Engine::SceneManager::LoadScene("Race");
    world.Step();
    auto* level = Game::LevelBase::instance();
    ASSERT_NE(level, nullptr);
    int restarts = 0;
    level->OnLevelRestarted.Add([&restarts] { ++restarts; });
    auto* coin = Engine::GameObject::Create("Coin")->AddComponent<Zandrel::Gameplay::Coin>();
    auto* line = Engine::GameObject::Create("Line")->AddComponent<Zandrel::Gameplay::FinishLine>();
    auto* root = Engine::GameObject::Create("Root");
    root->SetLayer(9);
    auto* rootCollider = root->AddComponent<Engine::SphereCollider>();
    auto* rival = Engine::GameObject::Create("Rival");
    // The EnemyCar sits on the parent and the layer 9 collider on the child, so the layer alone
    // would let the rival count as the player; the line has to look up the hierarchy.
    rival->AddComponent<Zandrel::Gameplay::EnemyAI::EnemyCar>();
    auto* rivalBody = Engine::GameObject::Create("Body", rival->transform());
    rivalBody->SetLayer(9);
    auto* rivalCollider = rivalBody->AddComponent<Engine::SphereCollider>();
    auto* wing = Engine::GameObject::Create("Wing")->AddComponent<Engine::SphereCollider>();

    coin->OnTriggerEnter(wing);
    EXPECT_TRUE(coin->gameObject()->activeSelf()) << "only the root piece's layer takes it";
    coin->OnTriggerEnter(rootCollider);
    EXPECT_FALSE(coin->gameObject()->activeSelf());

    line->OnTriggerEnter(rivalCollider);
    line->OnTriggerEnter(wing);
    EXPECT_EQ(restarts, 0) << "a rival or another layer crossing the line restarts nothing";
    line->OnTriggerEnter(rootCollider);
    EXPECT_EQ(restarts, 1);
    // The key stays down for one step and is then released, and the count goes up by exactly one:
    // one press, one restart.
    Engine::Input::InjectKeyDown(Engine::KeyCode::E);
    world.Step();
    Engine::Input::InjectKeyUp(Engine::KeyCode::E);
    world.Step();
    EXPECT_EQ(restarts, 2) << "the key E restarts too";
}

TEST(SpeedBoostOnBullet, ABodyListedTwiceGetsTwiceThePush) {
    Engine::TestWorld world;
    Engine::LayerMask::SetLayerName(9, "BasePart");
    auto* boostObject = Engine::GameObject::Create("Boost");
    auto* box = boostObject->AddComponent<Engine::BoxCollider>();
    box->SetIsTrigger(true);
    auto* boost = boostObject->AddComponent<Zandrel::Gameplay::SpeedBoost>();
    auto* car = Engine::GameObject::Create("Car");
    car->SetLayer(9);
    auto* body = car->AddComponent<Engine::Rigidbody>();
    // Both colliders hang under one body, so each entry adds that same body to the list once more.
    auto* a = Engine::GameObject::Create("A", car->transform())->AddComponent<Engine::SphereCollider>();
    auto* b = Engine::GameObject::Create("B", car->transform())->AddComponent<Engine::SphereCollider>();
    boost->OnTriggerEnter(a);
    boost->OnTriggerEnter(b);
    EXPECT_EQ(boost->affectedRigidbodies.size(), 2u);
    // One collider leaving takes out one entry. Removing the body altogether would end the push
    // while the other collider is still inside.
    boost->OnTriggerExit(a);
    EXPECT_EQ(boost->affectedRigidbodies.size(), 1u);
    boost->OnTriggerExit(b);
    EXPECT_TRUE(boost->affectedRigidbodies.empty());
    (void)body;
}

TEST(EnemyCarOnBullet, EveryRestartPutsTheCarAtTheSamePlace) {
    Engine::TestWorld world;
    auto* pathObject = Engine::GameObject::Create("Path");
    auto* path = pathObject->AddComponent<Scenes::Flarnow::Scripts::SplinePath>();
    for (int i = 0; i < 4; ++i)
        Engine::GameObject::Create("P" + std::to_string(i), pathObject->transform())
            ->transform()
            ->SetPosition(Vector3(0, 0, 20.0f * i));
    auto* ground = Engine::GameObject::Create("Ground");
    ground->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(40, 1, 200));
    ground->transform()->SetPosition(Vector3(0, -0.5f, 50));
    auto* carObject = Engine::GameObject::Create("Enemy");
    carObject->transform()->SetPosition(Vector3(0, 0.5f, 1));
    carObject->AddComponent<Engine::Rigidbody>()->SetMass(100);
    carObject->AddComponent<Engine::BoxCollider>();
    auto* car = carObject->AddComponent<Zandrel::Gameplay::EnemyAI::EnemyCar>();
    car->path = path;
    car->force = 2000;
    world.Step();
    Vector3 firstReset;
    // The reset puts the car 0.5 above a remembered spot. Taking that spot anew on each start
    // could add another 0.5 per run, 1.0 then 1.5 and so on, which the comparison with the first
    // reset would catch.
    for (int run = 0; run < 4; ++run) {
        car->OnLevelStart();
        world.Step(60);
        EXPECT_GT(carObject->transform()->position().z, 2.0f) << "it drove, run " << run;
        car->OnLevelReset();
        const Vector3 at = carObject->transform()->position();
        if (run == 0) firstReset = at;
        EXPECT_NEAR(at.y, firstReset.y, 1e-4f) << "no climb at restart " << run;
        EXPECT_NEAR(at.z, firstReset.z, 1e-4f);
        // These steps let the car drop before the next launch, so it starts that run from a
        // different height than it was reset to.
        world.Step(5);
    }
    EXPECT_NEAR(firstReset.y, 1.0f, 1e-3f) << "0.5 over where it stood at its first launch";
}

}  // namespace

// ---- the sample level with water and a boost ----

namespace {

struct ForwardStick : Scenes::Flarnow::Scripts::Forces::IJoystickAxes {
    float Horizontal() const override { return 0; }
    float Vertical() const override { return 1; }
};

/// Loads World2_Level1 at `chunk`, places a plain build and flies it with the stick forward.
class RaceContent : public ::testing::Test {
protected:
    void SetUp() override {
        Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameCore::GameController::Instance();
        GameCore::LayerConfig::Instance()->ApplyLayerNames();
        Engine::SceneManager::LoadScene("World2_Level1");
        world.Step(3);
        level = Game::LevelBase::instance();
        // A fatal failure here keeps the test body from running, so the tests can use level
        // without checking it.
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override {
        // (the level's interface belongs to the interface library, which this test does not load)
        for (const auto& line : world.log().Lines())
            if (line.type == Engine::LogType::Error && line.message.find("LevelUI") == std::string::npos)
                ADD_FAILURE() << "the level's race elements log no error: " << line.message;
        Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder({});
    }

    void Fly(int chunk, const std::function<void(Engine::Rigidbody&)>& everyFrame) {
        using namespace Scenes::Flarnow::Scripts;
        // The chunk takes effect at the next reset, so it has to be chosen before RestartLevel.
        LevelChunks::LevelChunksController::Instance()->SetChunkAtNextReset(chunk);
        level->RestartLevel();
        world.Step(2);
        // The names are placed in this order, root first. One that matches no template is passed
        // over silently.
        for (const char* name : {"RootBase", "Wheels", "Engine", "Pilot", "Wings"})
            for (auto& t : Parts::PartsCollectionSO::Instance()->mainSet->templates)
                if (t && t->name() == name) Parts::PartPlacer::Instance()->Place(t.Get());
        world.StepSeconds(0.3);
        GameCore::GameController::Instance().SetGameState(GameCore::GameState::GAMEPLAY_COUNTDOWN);
        level->PlayLevel();
        // The root body is fetched after placing, since each restart takes the old build apart and
        // a pointer from an earlier flight would be stale.
        root = Base::Instance()->GetBasePart()->ChildRigidbody();
        // The flight ends when the level stops, or after 3600 frames, so a vehicle that never
        // finishes cannot hang the test.
        for (int frame = 0; frame < 60 * 60 && level->IsStarted(); ++frame) {
            world.Step();
            everyFrame(*root);
        }
    }

    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    ForwardStick stick;
    Game::LevelBase* level = nullptr;
    Engine::Rigidbody* root = nullptr;
};

TEST_F(RaceContent, TheFirstChunksPoolCarriesTheVehicle) {
    // The pool is looked up before Fly restarts the level, and the same pointer is used
    // afterwards, so the object has to outlive restarts.
    auto* water = GameCore::Utils::FindObjectOfType<Scenes::Flarnow::Scripts::Water>(true);
    ASSERT_NE(water, nullptr);
    bool carried = false, weightless = false;
    Fly(0, [&](Engine::Rigidbody& body) {
        if (!water->Carries(&body)) return;
        carried = true;
        // The flag latches: one weightless frame is enough, and it need not be the frame in which
        // the water first carried the body.
        weightless = weightless || !body.useGravity();
    });
    EXPECT_TRUE(carried);
    EXPECT_TRUE(weightless);
    // the restart (which takes the build apart) leaves the pool empty and ready
    level->RestartLevel();
    world.Step();
    EXPECT_TRUE(water->rigidbodies.empty());
    EXPECT_FALSE(water->haveBasePart);
}

TEST_F(RaceContent, TheRivalDrivesItsPathInEveryRunAndComesBackToTheSamePlace) {
    auto* rival = GameCore::Utils::FindObjectOfType<Zandrel::Gameplay::EnemyAI::EnemyCar>(true);
    ASSERT_NE(rival, nullptr);
    Vector3 firstStart;
    for (int run = 0; run < 3; ++run) {
        float farthest = 0;
        Vector3 start;
        bool first = true;
        Fly(0, [&](Engine::Rigidbody&) {
            const Vector3 at = rival->transform()->position();
            // The first callback comes one step into the run, and that position is the zero for
            // the distance driven.
            if (first) start = at, first = false;
            farthest = std::max(farthest, at.z - start.z);
        });
        EXPECT_GT(farthest, 5.0f) << "it drove, run " << run;
        if (run == 0) firstStart = start;
        EXPECT_NEAR(start.y, firstStart.y, 1e-3f) << "no climb, run " << run;
        EXPECT_NEAR(start.z, firstStart.z, 1e-3f);
    }
}

TEST_F(RaceContent, TheSecondChunksPadLaunchesTheVehicle) {
    auto* boost = GameCore::Utils::FindObjectOfType<Zandrel::Gameplay::SpeedBoost>(true);
    ASSERT_NE(boost, nullptr);
    bool boosted = false;
    float before = 0, after = 0;
    Fly(1, [&](Engine::Rigidbody& body) {
        // Once set, the flag stays set, so frames beyond the pad still count as after. The test
        // compares the top speed up to the pad with the top speed from then on, and the gain has
        // to be more than 10.
        if (!boost->affectedRigidbodies.empty()) boosted = true;
        (boosted ? after : before) = std::max(boosted ? after : before, body.velocity().Magnitude());
    });
    EXPECT_TRUE(boosted);
    EXPECT_GT(after, before + 10) << "the pad's push";
}

}  // namespace
