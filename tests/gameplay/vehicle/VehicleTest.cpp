/*
 * Tests for the vehicle, from single formulas up to a whole run. The first part calls force
 * points, voices, impacts and explosions directly and compares them with numbers worked out by
 * hand; a fake body that records its pushes stands in for the physics where the exact vectors
 * matter. The middle part loads the project's test level, places templates through the placer, and
 * then launches, breaks, repairs or restarts the vehicle. The usual order there is root first,
 * since the other parts dock at its points, then 0.3 s for the slide-in, then the launch. The last
 * tests cover root contacts and the pilot's animation on bare objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/media/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/testing/FakeBody.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/physics/PhysicsUtils.h"
#include "game_framework/sound/Sounds.h"
#include "engine/physics/Collider.h"
#include "gameplay/progression/Collectables.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/JointRepair.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace {

using namespace Scenes::Flarnow::Scripts;
using namespace Scenes::Flarnow::Scripts::Parts;
using Engine::Vector3;
using Forces::ForcePoint;
using GameCore::GameController;
using GameCore::GameState;

// Feeds the level's force points with axis values the test sets while the world is running.
struct Stick : Forces::IJoystickAxes {
    float horizontal = 0, vertical = 0;
    float Horizontal() const override { return horizontal; }
    float Vertical() const override { return vertical; }
};

// Compares each component with a tolerance of 0.0001 and names the case in the failure text.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// ---- force formulas on the recording body ----

class ForcePointFormulas : public ::testing::Test {
protected:
    void SetUp() override {
        // A point facing +z with a drag axis along its own forward and a lift axis pointing up.
        auto* object = Engine::GameObject::Create("Point");
        point = object->AddComponent<ForcePoint>();
        auto* dragAt = Engine::GameObject::Create("Drag", object->transform());
        // Thrust, drag and lift are applied at three different places, (0, 0, 0), (0, 0, -1) and
        // (0, 1, 0). That is how CallAt can later tell the recorded pushes apart.
        dragAt->transform()->SetLocalPosition({0, 0, -1});
        auto* liftAt = Engine::GameObject::Create("Lift", object->transform());
        liftAt->transform()->SetLocalPosition({0, 1, 0});
        // Tilting the lift point by -90 degrees about x turns its forward direction up to +y.
        liftAt->transform()->SetLocalEulerAngles({-90, 0, 0});
        point->dragPoint = dragAt->transform();
        point->dragForcePoint = liftAt->transform();
        point->useDragForcePoint = true;
        point->engineValue = 1.5f;
        // Template numbers split over two pieces of one point each.
        point->SetValues({Forces::ForcePointType::Acceleration, 4, 0, 2, 1}, 0.5f);
        // The point has to be working before it is pushed, and the duration test relies on
        // starting from here.
        point->StartWorking();
    }

    // Finds the first push recorded at a place, or null if there was none. The result points into
    // the list of calls, so it must not be used after the list is cleared or grows.
    const Engine::FakeBody::Call* CallAt(const Vector3& position) const {
        for (const auto& call : body.calls)
            if (Vector3::Distance(call.position, position) < 1e-5f) return &call;
        return nullptr;
    }

    Engine::TestWorld world;
    ForcePoint* point = nullptr;
    // The body receives the pushes and its speed scales the thrust; the site supplies the velocity
    // used for drag and lift.
    Engine::FakeBody body, site;
    static constexpr float dt = 0.02f, g = 9.81f;
};

TEST_F(ForcePointFormulas, ThrustDragAndLiftMatchTheHandComputedPushes) {
    // force 2, drag 1, dragForce 0.5, engineValue 1.5; every push a velocity change.
    struct Case {
        const char* name;
        Vector3 siteVelocity;
        float vertical;
        // At a speed of 0.1 the same half stick gives 2.943 instead of 0.2943, so the other rows
        // keep the speed at 1, where the thrust is unscaled.
        float bodySpeed;
        Vector3 thrust, drag, lift;
    };
    const Case cases[] = {
        {"centred stick, still vehicle", {0, 0, 0}, 0, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"half stick", {0, 0, 0}, 0.5f, 1, {0, 0, 0.2943f}, {0, 0, 0}, {0, 0, 0}},
        {"standing almost still: ten times the thrust", {0, 0, 0}, 0.5f, 0.1f, {0, 0, 2.943f}, {0, 0, 0}, {0, 0, 0}},
        {"pulled back", {0, 0, 0}, -1, 1, {0, 0, -0.5886f}, {0, 0, 0}, {0, 0, 0}},
        {"flying forward at 10 m/s", {0, 0, 10}, 0, 1, {0, 0, 0}, {0, 0, -1.962f}, {0, 0.981f, 0}},
        {"only the forward part counts", {3, 5, 10}, 1, 1, {0, 0, 0.5886f}, {0, 0, -1.962f}, {0, 0.981f, 0}},
        {"sideways: nothing along the axis", {10, 0, 0}, 0, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Pushes of the previous case would be found first by CallAt, so the recording starts
        // empty each time.
        body.calls.clear();
        body.velocityValue = {0, 0, c.bodySpeed};
        site.velocityValue = c.siteVelocity;
        point->Push(body, &site, c.vertical, dt, g);
        const auto* thrust = CallAt({0, 0, 0});
        const auto* drag = CallAt({0, 0, -1});
        const auto* lift = CallAt({0, 1, 0});
        // All three pushes must be present even when their vector is zero, as in the sideways
        // case.
        ASSERT_TRUE(thrust && drag && lift) << c.name;
        for (const auto& call : body.calls) EXPECT_EQ(call.mode, Engine::ForceMode::VelocityChange) << c.name;
        ExpectNear(thrust->vector, c.thrust, std::string(c.name) + ": thrust");
        ExpectNear(drag->vector, c.drag, std::string(c.name) + ": drag");
        ExpectNear(lift->vector, c.lift, std::string(c.name) + ": lift");
    }
}

// Unlike sideways motion, which records zero pushes, motion against the axis records no drag or
// lift call at all. The second velocity adds a sideways part to show that it changes nothing.
TEST_F(ForcePointFormulas, MovingBackwardsGivesNeitherDragNorLift) {
    for (Vector3 velocity : {Vector3{0, 0, -10}, Vector3{1, 0, -10}}) {
        body.calls.clear();
        body.velocityValue = {0, 0, 1};
        site.velocityValue = velocity;
        point->Push(body, &site, 0, dt, g);
        EXPECT_EQ(CallAt({0, 0, -1}), nullptr);
        EXPECT_EQ(CallAt({0, 1, 0}), nullptr);
    }
}

// Tries a stick value that is not a number, then an infinite site speed. The calls are not cleared
// in between, so the loop checks the pushes of both.
TEST_F(ForcePointFormulas, NothingThatIsNotFiniteReachesTheBody) {
    body.velocityValue = {0, 0, 1};
    site.velocityValue = {0, 0, 10};
    point->Push(body, &site, std::nanf(""), dt, g);
    site.velocityValue = {0, 0, std::numeric_limits<float>::infinity()};
    point->Push(body, &site, 1, dt, g);
    for (const auto& call : body.calls) {
        EXPECT_TRUE(std::isfinite(call.vector.x) && std::isfinite(call.vector.y) && std::isfinite(call.vector.z))
            << call.operation;
    }
}

// Each push uses up 0.02 s. Two of them make 0.04, still within 0.05; a third would make 0.06, so
// the thrust ends there and the event is raised once.
TEST_F(ForcePointFormulas, ADurationEndsThePushesOnce) {
    point->duration = 0.05f;
    int outOfTime = 0;
    point->OutOfTime.AddListener([&] { ++outOfTime; });
    body.velocityValue = {0, 0, 1};
    std::vector<size_t> thrusts;
    for (int step = 0; step < 5; ++step) {
        body.calls.clear();
        // A point that has stopped is no longer pushed, as its caller would do; the later entries
        // of the list are therefore 0.
        if (point->IsWorking()) point->Push(body, &site, 1, dt, g);
        thrusts.push_back(CallAt({0, 0, 0}) ? 1 : 0);
    }
    EXPECT_EQ(thrusts, (std::vector<size_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(outOfTime, 1);
    EXPECT_FALSE(point->IsWorking());
}

// ---- the force point's voices ----

/// Records every clip that starts playing.
struct PlayedClips {
    // The listener is stored under this object's address in an event shared by all audio sources.
    // The destructor removes it by the same key, since the event outlives the recorder.
    PlayedClips() {
        Engine::AudioSource::played().Add(Engine::Delegate<void(Engine::AudioSource*, Engine::AudioClip*)>::Keyed(
            this, nullptr, [this](Engine::AudioSource*, Engine::AudioClip* clip) {
                // A source that starts without a clip is still recorded, so an unexpected silent
                // start would show up in the comparison.
                names.push_back(clip ? clip->name() : "(none)");
            }));
    }
    ~PlayedClips() { Engine::AudioSource::played().RemoveTarget(this); }
    std::vector<std::string> names;
};

class ForcePointVoices : public ::testing::Test {
protected:
    void SetUp() override {
        auto* object = Engine::GameObject::Create("Point");
        point = object->AddComponent<ForcePoint>();
        // The start clip lasts 1 s, so half of it is 0.5 s, the moment the loop tests work around.
        // The loop's 2 s keep it sounding through the waits that follow.
        sound = object->AddComponent<Forces::ForcePointSound>();
        sound->start = Voice("EngineStart", 1.0f, object);
        sound->loop = Voice("EngineLoop", 2.0f, object);
        point->forcePointSound = sound;
    }

    /// A voice placed in the vehicle template: it neither parks nor returns itself.
    GameCore::Sounds::SoundSourceItem* Voice(const std::string& clipName, float length, Engine::GameObject* parent) {
        auto* object = Engine::GameObject::Create(clipName, parent->transform());
        auto* audio = object->AddComponent<Engine::AudioSource>();
        // Playing on awake is switched off, so that the recorded names come from the force point
        // and not from the setup.
        audio->playOnAwake = false;
        auto* clip = Engine::ScriptableObject::CreateInstance<Engine::AudioClip>();
        clip->SetName(clipName);
        clip->length = length;
        audio->clip = clip;
        auto* voice = object->AddComponent<GameCore::Sounds::SoundSourceItem>();
        voice->disableOnCreate = false;
        voice->autoReturnToPool = false;
        return voice;
    }

    Engine::TestWorld world;
    // Declared after the world and therefore destroyed before it, so the listener is gone before
    // the world is taken down.
    PlayedClips played;
    ForcePoint* point = nullptr;
    Forces::ForcePointSound* sound = nullptr;
};

TEST_F(ForcePointVoices, TheLoopJoinsHalfWayThroughTheStart) {
    point->StartWorking();
    EXPECT_EQ(played.names, (std::vector<std::string>{"EngineStart"}));
    EXPECT_TRUE(sound->StartIsPlaying());
    // 0.4 s and then 0.6 s lie on either side of the start clip's half at 0.5 s.
    world.StepSeconds(0.4);
    EXPECT_FALSE(sound->loop->IsPlaying()) << "the start clip is not half through yet";
    world.StepSeconds(0.2);
    EXPECT_TRUE(sound->loop->IsPlaying());
    EXPECT_EQ(played.names, (std::vector<std::string>{"EngineStart", "EngineLoop"}));

    point->StartWorking();
    EXPECT_EQ(played.names.size(), 2u) << "a working point restarts no sound";
}

TEST_F(ForcePointVoices, StoppingFadesBothVoicesAndAResetSilencesThemAtOnce) {
    point->StartWorking();
    // At 0.6 s both voices sound together, because the loop has joined while the start still has
    // 0.4 s to go. The stop therefore has two voices to fade.
    world.StepSeconds(0.6);
    point->StopWorking();
    // The start already counts as not playing while its source is still fading out, so the two
    // states have to be asked for separately.
    EXPECT_FALSE(sound->StartIsPlaying());
    EXPECT_TRUE(sound->start->IsFading());
    EXPECT_TRUE(sound->loop->IsFading());
    world.StepSeconds(0.6);
    EXPECT_FALSE(sound->start->Audio()->isPlaying());
    EXPECT_FALSE(sound->loop->Audio()->isPlaying());
    EXPECT_EQ(played.names.size(), 2u) << "no loop once the start was stopped";

    point->StartWorking();
    world.StepSeconds(0.6);
    // A reset cuts both sources in the same call, without a fade and without a frame in between.
    point->OnLevelReset();
    EXPECT_FALSE(sound->start->Audio()->isPlaying());
    EXPECT_FALSE(sound->loop->Audio()->isPlaying());
    EXPECT_FALSE(sound->start->IsFading());
}

// ---- impacts ----

TEST(PieceImpacts, AHardImpactPlaysThePiecesSoundAndASoftOneDoesNot) {
    // The project's assets are loaded because the sound is looked up by name in the sounds
    // controller.
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    PlayedClips played;
    ASSERT_NE(GameCore::Sounds::SoundsController::Instance(), nullptr);
    auto* object = Engine::GameObject::Create("Piece");
    object->AddComponent<Engine::Rigidbody>();
    Part* piece = object->AddComponent<Part>();
    // There is no level runner in this test to send the init, so it is called by hand. The
    // destruction object is read right after it.
    piece->OnInit();
    ASSERT_NE(piece->Destruction(), nullptr);
    EXPECT_EQ(piece->Destruction()->CollisionSound(), "GroundHit");

    Engine::Collision soft;
    // In these cases x is 100 times the squared length of the impulse: 0.005 gives 0.5 and 2 gives
    // 200. Taking the square root here makes the intended x easy to read.
    soft.impulse = {0, std::sqrt(0.005f), 0};  // x = 0.5
    piece->OnCollisionEnter(soft);
    EXPECT_TRUE(played.names.empty());

    Engine::Collision hard;
    hard.impulse = {0, std::sqrt(2.0f), 0};  // x = 200: volume 2, clamped to full
    piece->OnCollisionEnter(hard);
    EXPECT_EQ(played.names, (std::vector<std::string>{"GroundHit"}));
    // The released voices are the ones handed out and in use, so exactly one means that the hard
    // impact took a single voice.
    auto voices = GameCore::Sounds::SoundsController::Instance()->FindSource("GroundHit")->Released();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_FLOAT_EQ(voices.front()->Volume(), 1.0f);
}

// The dents add up from hit to hit: 0.5 from the soft impact, then 75 for each hard one. After
// four hard hits the sum would be 300.5, and the limit holds it at 250.
TEST(PieceImpacts, ImpactsDentTheSkinnedMeshesUpToTheirLimitAndTheRestartClearsThem) {
    Engine::TestWorld world;
    auto* dentable = Engine::ScriptableObject::CreateInstance<Engine::Mesh>();
    dentable->blendShapeNames = {"Dent", "Other"};
    // A mesh without shapes is still collected, so an impact must skip it instead of writing to a
    // shape that is not there.
    auto* rigid = Engine::ScriptableObject::CreateInstance<Engine::Mesh>();  // no blend shape
    auto* object = Engine::GameObject::Create("Piece");
    object->AddComponent<Engine::Rigidbody>();
    auto* shell = Engine::GameObject::Create("Shell", object->transform())->AddComponent<Engine::SkinnedMeshRenderer>();
    shell->sharedMesh = dentable;
    auto* frame = Engine::GameObject::Create("Frame", object->transform())->AddComponent<Engine::SkinnedMeshRenderer>();
    frame->sharedMesh = rigid;
    // The piece is added after both child renderers exist and is then initialised, so the init
    // finds the two of them.
    Part* piece = object->AddComponent<Part>();
    piece->OnInit();
    ASSERT_EQ(piece->Destruction()->SkinnedMeshRenderers().size(), 2u);

    Engine::Collision soft;
    soft.impulse = {0, std::sqrt(0.005f), 0};  // x = 0.5: no sound, but a small dent
    piece->OnCollisionEnter(soft);
    EXPECT_NEAR(shell->GetBlendShapeWeight(0), 0.5f, 1e-4f);
    Engine::Collision hard;
    hard.impulse = {0, std::sqrt(2.0f), 0};  // x = 200: at most 75 per impact
    piece->OnCollisionEnter(hard);
    EXPECT_NEAR(shell->GetBlendShapeWeight(0), 75.5f, 1e-3f);
    for (int i = 0; i < 3; ++i) piece->OnCollisionEnter(hard);
    EXPECT_FLOAT_EQ(shell->GetBlendShapeWeight(0), 250.0f) << "never beyond 250";
    EXPECT_EQ(shell->GetBlendShapeWeight(1), 0.0f) << "only the first shape dents";
    EXPECT_EQ(frame->GetBlendShapeWeight(0), 0.0f);

    piece->OnLevelReset();
    EXPECT_EQ(shell->GetBlendShapeWeight(0), 0.0f) << "the restart takes the dents out";
}

// The blast has a radius of 3, with one body at distance 2 and one at 4. A second call before the
// reset must add no sound and no event.
TEST(Explosions, OneBlastUntilTheNextRestartWithItsSoundAndAPushOnBodiesInReach) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    PlayedClips played;
    auto* blast = Engine::GameObject::Create("Blast")->AddComponent<Forces::ExplosionForce>();
    blast->force = 500;
    blast->radius = 3;
    blast->useAudio = true;
    blast->audioEffect = "GroundHit";
    auto body = [](const char* name, Vector3 at) {
        auto* object = Engine::GameObject::Create(name);
        object->transform()->SetPosition(at);
        object->AddComponent<Engine::SphereCollider>();
        auto* rb = object->AddComponent<Engine::Rigidbody>();
        // Without gravity a body that the blast does not reach keeps a velocity of exactly zero.
        rb->SetUseGravity(false);
        return rb;
    };
    Engine::Rigidbody* near = body("Near", {2, 0, 0});
    Engine::Rigidbody* far = body("Far", {4, 0, 0});
    int events = 0;
    Forces::ExplosionForce::ExplosionEvent.Add([&](float, Vector3, float) { ++events; });
    // One frame is stepped before the blast, so the new colliders are in the simulation when the
    // blast looks for bodies.
    world.Step();

    blast->Explode();
    blast->Explode();
    world.StepSeconds(0.1);
    EXPECT_EQ(played.names, (std::vector<std::string>{"GroundHit"}));
    EXPECT_EQ(events, 1);
    EXPECT_GT(near->velocity().x, 0.0f) << "pushed away from the blast";
    EXPECT_EQ(far->velocity(), Vector3::Zero());

    // The reset arms the blast again. The wait after it is for the sound alone, because the event
    // would fire without it.
    blast->OnLevelReset();
    world.StepSeconds(0.3);  // past the sound's cool-down
    blast->Explode();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(played.names.size(), 2u);
}

// ---- the vehicle in the test level ----

class TestLevel : public ::testing::Test {
protected:
    void SetUp() override {
        // The finder is installed before the scene loads, so a force point that looks for the
        // joystick during the load already gets the test's stick.
        Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameController::Instance();
        Engine::SceneManager::LoadScene("TestLevel");
        world.Step();
        level = Game::LevelBase::instance();
        placer = PartPlacer::Instance();
        site = Base::Instance();
        // The four singletons come from the loaded scene and the project's assets. Stopping here
        // gives a clearer failure than a null pointer inside a test.
        ASSERT_TRUE(level && placer && site && PartsCollectionSO::Instance());
    }

    // Looks a template up by its asset name in the main set. An unknown name gives null.
    PartTemplateSO* Template(const std::string& name) {
        for (PartTemplateSO* t : PartsCollectionSO::Instance()->mainSet->templates)
            if (t->name() == name) return t;
        return nullptr;
    }
    // Searches the instances registered at the site, so a copy that was thrown away is not found.
    std::vector<PartInstance*> Instances(const std::string& name) {
        std::vector<PartInstance*> found;
        for (PartInstance* instance : site->RegisteredInstances())
            if (instance->ObjectName() == name) found.push_back(instance);
        return found;
    }
    // The points belong to the placed root, so a root must already be in place. The name may hold
    // further path parts below the connections.
    Engine::Transform* Point(const std::string& name) {
        return PartPlacer::Instance()->RootPart()->transform()->Find("Body/Connections/" + name);
    }
    // Places the first template of each type in the collection's order and waits until the
    // slide-ins are over.
    void BuildAll() {
        for (PartTypeSO* type : PartsCollectionSO::Instance()->Types())
            placer->Place(PartsCollectionSO::Instance()->GetTemplatesByType(type).front());
        world.StepSeconds(0.3);
    }

    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    Stick stick;
    Game::LevelBase* level = nullptr;
    PartPlacer* placer = nullptr;
    Base* site = nullptr;
};

TEST_F(TestLevel, TheRootSlidesInAlongThePlacersAxis) {
    PartInstance* root = placer->Place(Template("RootBase"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform()->parent(), placer->transform());
    EXPECT_EQ(root->transform()->localPosition(), Vector3(0, 0, -10));
    world.StepSeconds(0.15);
    ExpectNear(root->transform()->localPosition(), {0, 0, 0}, "root at rest");
}

// Root place 0 leads to the rear point and 1 to the front point. For 2 no point is found: the
// placer returns null, and neither the registry nor the record of built parts keeps anything.
TEST_F(TestLevel, EachPartStaysAtThePointItsRootPlaceNames) {
    struct Case {
        int rootPlace;
        const char* point;  // null: not placed
    };
    for (Case c : {Case{0, "EngineRear"}, Case{1, "EngineFront"}, Case{2, nullptr}}) {
        // Each case starts from an empty site; otherwise the engine of the case before would still
        // be registered and the count of one would fail.
        level->RestartLevel();
        world.Step();
        placer->Place(Template("RootBase"));
        // The value is written into the template's own object before placing, because the placed
        // copy takes it from there. The template keeps it until the next case changes it.
        Template("Engine")->TemplateObject()->GetComponent<PartInstance>()->rootPlace = c.rootPlace;
        PartInstance* kept = placer->Place(Template("Engine"));
        world.StepSeconds(0.3);
        std::vector<PartInstance*> engines = Instances("Engine");
        if (!c.point) {
            EXPECT_EQ(kept, nullptr);
            EXPECT_TRUE(engines.empty());
            EXPECT_EQ(site->BuildedParts().enginePart(), nullptr) << "no record of a copy thrown away";
            continue;
        }
        ASSERT_EQ(engines.size(), 1u) << c.point;
        ASSERT_EQ(engines.front(), kept);
        Part* piece = kept->parts().front();
        EXPECT_EQ(piece->BasePlacement(), Point(c.point)->gameObject());
        ExpectNear(piece->transform()->position(), Point(c.point)->position(), c.point);
        // Besides being at the right position, the piece is linked to the root's first piece, the
        // one it is docked to.
        EXPECT_EQ(piece->parent.Get(), placer->RootPart()->parts().front());
        EXPECT_EQ(site->BuildedParts().enginePart(), piece) << "the record holds the kept copy";
    }
}

TEST_F(TestLevel, EveryPieceOfATemplateGoesToItsOwnAnchor) {
    placer->Place(Template("RootBase"));
    PartInstance* wheels = placer->Place(Template("Wheels"));
    ASSERT_NE(wheels, nullptr);
    world.StepSeconds(0.3);
    std::vector<Part*> pieces = wheels->parts();
    ASSERT_EQ(pieces.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // The wheels template has four pieces and the point four children; piece k belongs to
        // child k, so the order on both sides matters.
        Engine::Transform* anchor = Point("WheelsPoint")->GetChild(k);
        EXPECT_EQ(pieces[k]->BasePlacement(), anchor->gameObject());
        ExpectNear(pieces[k]->transform()->position(), anchor->position(), "wheel " + std::to_string(k));
    }
    EXPECT_EQ(site->BuildedParts().wheelParts().size(), 4u);
    level->RestartLevel();
    // The registry and the wheel record are checked one frame after the restart.
    world.Step();
    EXPECT_TRUE(site->BuildedParts().wheelParts().empty());
    EXPECT_TRUE(site->RegisteredInstances().empty());
}

// The centre is the average of the world positions weighted by mass: with the 10 kg engine 1.4 m
// back, it lies 10 * 1.4 / 60 = 0.23 m behind the root's centre. Mixing in local positions would
// give another point.
TEST_F(TestLevel, TheLaunchWeighsTheVehicleInWorldSpace) {
    placer->Place(Template("RootBase"));
    placer->Place(Template("Engine"));
    world.StepSeconds(0.3);
    level->PlayLevel();
    // Root body 50 kg at the site, engine 10 kg 1.4 m behind it.
    EXPECT_FLOAT_EQ(site->TotalVehicleMass(), 60);
    Vector3 root = placer->RootPart()->parts().front()->ChildRigidbody()->worldCenterOfMass();
    Vector3 engine = Instances("Engine").front()->parts().front()->ChildRigidbody()->worldCenterOfMass();
    ExpectNear(site->CenterOfVehicleMass(), (root * 50 + engine * 10) / 60, "centre of mass");
    EXPECT_EQ(placer->RootPart()->transform()->parent(), nullptr) << "the placed templates leave the site";
}

// The rest rule on the fixed step of 0.02 s: one second below 1 m/s is not yet
// more than one second; the step after it ends the run.
TEST_F(TestLevel, TheRunEndsOnTheStepAfterOneSecondBelowOneMetrePerSecond) {
    placer->Place(Template("RootBase"));
    world.StepSeconds(0.3);
    // The rest rule lives in the root's own piece type, so the general piece is cast and checked
    // before use.
    auto* root = dynamic_cast<BasePart*>(placer->RootPart()->parts().front());
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        // The runs are fed one after the other without a reset in between, which lets a case build
        // up a count, break it and begin again.
        std::vector<std::pair<int, float>> steps;  // (count, speed)
        bool ended;
    };
    // 50 steps of 0.02 s make exactly 1.00 s and the run goes on; 51 make 1.02 s and end it. A
    // speed of exactly 1 counts as moving: without that one step, the 30 slow steps before it and
    // the 50 after it would add up to 1.6 s.
    const Case cases[] = {
        {"exactly one second", {{50, 0.99f}}, false},
        {"one step more", {{51, 0.99f}}, true},
        {"1 m/s starts the count again", {{30, 0.5f}, {1, 1.0f}, {50, 0.99f}}, false},
        {"and it ends after a full second again", {{30, 0.5f}, {1, 1.0f}, {51, 0.99f}}, true},
    };
    for (const Case& c : cases) {
        // Stop, reset and play bring the counter back to zero and the level back to running, so no
        // case inherits slow steps from the one before.
        level->StopLevel();
        root->OnLevelReset();
        level->PlayLevel();
        for (auto [count, speed] : c.steps)
            for (int i = 0; i < count; ++i) root->WatchRest(speed, 0.02f);
        EXPECT_EQ(!level->IsStarted(), c.ended) << c.name;
    }
}

// 100 steps at speed 0 are 2 s, twice what would normally end the run. With physics frozen a
// standing vehicle is expected, so none of that time may count.
TEST_F(TestLevel, FrozenPhysicsIsNotRest) {
    placer->Place(Template("RootBase"));
    world.StepSeconds(0.3);
    auto* root = dynamic_cast<BasePart*>(placer->RootPart()->parts().front());
    level->PlayLevel();
    GameCore::Utils::PhysicsUtils::SetFrozen(true);
    for (int i = 0; i < 100; ++i) root->WatchRest(0, 0.02f);
    // The frozen switch is static and reaches beyond this level, so it is turned off again before
    // the test ends.
    GameCore::Utils::PhysicsUtils::SetFrozen(false);
    EXPECT_TRUE(level->IsStarted());
}

TEST_F(TestLevel, ABrokenWheelIsRepairedWithItsRecordedJoint) {
    placer->Place(Template("RootBase"));
    PartInstance* wheels = placer->Place(Template("Wheels"));
    world.StepSeconds(0.3);
    level->PlayLevel();
    Part* wheel = wheels->parts().front();
    Engine::Rigidbody* rootBody = placer->RootPart()->parts().front()->ChildRigidbody();
    auto* joint = wheel->GetComponent<Engine::ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    // The joint of the launched wheel must lead to the root's body; the repaired one is compared
    // with the same body further down.
    ASSERT_EQ(joint->connectedBody(), rootBody);
    // A weak joint now: it breaks under the vehicle's weight in the next step.
    joint->SetBreakForce(0.001f);
    // After this the old joint pointer refers to a destroyed component, which is why the wheel is
    // asked for its joint again from here on.
    world.Step(3);
    ASSERT_EQ(wheel->GetComponent<Engine::ConfigurableJoint>(), nullptr) << "the joint broke";
    EXPECT_EQ(wheel->ChildRigidbody()->drag(), 0.0f);

    // The repair time is closed in from both sides: no joint yet after 0.95 s, and one within the
    // next six frames, about 0.1 s.
    world.StepSeconds(0.95);
    ASSERT_EQ(wheel->GetComponent<Engine::ConfigurableJoint>(), nullptr) << "not before the repair time";
    for (int frame = 0; frame < 6 && !wheel->GetComponent<Engine::ConfigurableJoint>(); ++frame) world.Step();
    auto* repaired = wheel->GetComponent<Engine::ConfigurableJoint>();
    ASSERT_NE(repaired, nullptr) << "repaired after the repair time";
    // A repair that added a joint twice would hold the wheel at two places, so the count is
    // checked as well as the presence.
    EXPECT_EQ(wheel->GetComponents<Engine::ConfigurableJoint>().size(), 1u);
    EXPECT_EQ(repaired->connectedBody(), rootBody);
    // The joint is rebuilt with the settings of a wheel, free to turn about x but locked along it,
    // and not with plain defaults.
    EXPECT_EQ(repaired->angularXMotion(), Engine::ConfigurableJointMotion::Free) << "the wheel still turns";
    EXPECT_EQ(repaired->xMotion(), Engine::ConfigurableJointMotion::Locked);
    // The joint begins with an infinite break force, which gives the wheel time to settle. After
    // the next 1.05 s the recorded 30000 is back.
    EXPECT_TRUE(std::isinf(repaired->breakForce())) << "unbreakable for a while";
    EXPECT_LT(Vector3::Distance(wheel->transform()->position(), wheel->BasePlacement()->transform()->position()), 0.3f);

    world.StepSeconds(1.05);
    EXPECT_FLOAT_EQ(repaired->breakForce(), 30000) << "the break force recorded at launch";
    EXPECT_FLOAT_EQ(wheel->ChildRigidbody()->angularDrag(), 0.2f);
}

TEST_F(TestLevel, APieceLoadsTheBodyStateRecordedInTheFrameworkRegistry) {
    placer->Place(Template("RootBase"));
    PartInstance* engine = placer->Place(Template("Engine"));
    world.StepSeconds(0.3);
    Part* piece = engine->parts().front();
    Engine::Rigidbody* body = piece->ChildRigidbody();
    ASSERT_NE(GameCore::Utils::PhysicsUtils::GetSavedData(body), nullptr) << "registered at init";
    // Pose and drag are noted before the launch, as the values that the load has to bring back.
    const Vector3 localPosition = body->transform()->localPosition();
    const float drag = body->drag();
    level->PlayLevel();
    ASSERT_FALSE(body->isKinematic());
    world.StepSeconds(0.5);
    // Every value checked below is changed first: the drag is raised by 3, gravity is switched
    // off, and half a second of running moves the piece.
    body->SetDrag(drag + 3);
    body->SetUseGravity(false);

    // The body becomes kinematic again because it was so when its state was recorded at init,
    // before the launch freed it.
    piece->LoadTransform();
    EXPECT_TRUE(body->isKinematic()) << "the state recorded at init";
    EXPECT_TRUE(body->useGravity());
    EXPECT_FLOAT_EQ(body->drag(), drag);
    ExpectNear(body->transform()->localPosition(), localPosition, "local pose");
}

TEST_F(TestLevel, RescueAddsNoJointToPiecesThatHeld) {
    BuildAll();
    GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
    level->PlayLevel();
    world.StepSeconds(0.5);
    // The rescue component is added after the level has sent its init, so the init has to be
    // called by hand before the rescue.
    auto* rescue = placer->RootPart()->parts().front()->gameObject()->AddComponent<CarRescue>();
    rescue->OnInit();
    rescue->Rescue();
    world.StepSeconds(0.6);
    // The limit is one joint and not exactly one, so a piece that has none passes too. Two would
    // mean that the rescue joined a piece that was still attached.
    for (PartInstance* instance : site->RegisteredInstances())
        for (Part* piece : instance->parts())
            EXPECT_LE(piece->GetComponents<Engine::ConfigurableJoint>().size(), 1u) << piece->ObjectName();
}

TEST_F(TestLevel, AVehicleIsBuiltLaunchedFlownAndBroughtToRest) {
    BuildAll();
    ASSERT_EQ(site->RegisteredInstances().size(), 5u);
    GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
    // The countdown is closed in between 3.9 s and 4.1 s: not started at the first, started at the
    // second.
    world.StepSeconds(3.9);
    EXPECT_FALSE(level->IsStarted());
    world.StepSeconds(0.2);
    ASSERT_TRUE(level->IsStarted());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAMEPLAY);

    Engine::Rigidbody* root = placer->RootPart()->parts().front()->ChildRigidbody();
    // Taken after the launch, so the distance below is measured from where the drive begins and
    // not from where the vehicle was built.
    const Vector3 start = root->position();
    stick.vertical = 1;
    world.StepSeconds(3);
    EXPECT_GT(root->velocity().Magnitude(), 2.0f) << "the engine drives the vehicle";
    EXPECT_GT(root->position().z - start.z, 3.0f);
    EXPECT_TRUE(level->IsStarted());

    stick.vertical = 0;
    // Stops as soon as the run ends by itself. The limit of 3600 frames is one minute at 60 frames
    // a second and keeps a vehicle that never rests from hanging the test.
    for (int frame = 0; frame < 3600 && level->IsStarted(); ++frame) world.Step();
    ASSERT_FALSE(level->IsStarted()) << "the vehicle came to rest";
    EXPECT_LT(root->velocity().Magnitude(), 1.0f);
    // Three seconds of driving plus more than one second below the rest speed already make over 4
    // s.
    EXPECT_GT(level->PlayTime(), 4.0f);
    Vector3 end = root->position();
    EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
    EXPECT_GT(end.z, 30.0f) << "over the ramp, whose top edge is at z = 28";
    EXPECT_LT(end.y, 1.0f) << "back on the ground";
    // The end of the run reaches the game state a frame later, so one more step is needed before
    // GAME_OVER can be read.
    world.Step();
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAME_OVER);
}

}  // namespace

namespace {

// The coin is entered through its own collider and through one on its child, so the check for a
// pick-up must look up the hierarchy too. The wall shows that ordinary objects still count as
// contacts.
TEST(RootPieceContacts, APickUpEnteredAsATriggerIsNotAContact) {
    Engine::TestWorld world;
    auto* root = Engine::GameObject::Create("Root")->AddComponent<Scenes::Flarnow::Scripts::Parts::BasePart>();
    Engine::GameObject* coin = Engine::GameObject::Create("Coin");
    auto* coinCollider = coin->AddComponent<Engine::SphereCollider>();
    auto* visualCollider = Engine::GameObject::Create("Visual", coin->transform())->AddComponent<Engine::BoxCollider>();
    coin->AddComponent<Game::Scripts::LevelCoin>();
    auto* wall = Engine::GameObject::Create("Wall")->AddComponent<Engine::BoxCollider>();
    // The trigger messages are sent by hand, so the test needs no moving bodies and no steps.
    root->OnTriggerEnter(coinCollider);
    root->OnTriggerEnter(visualCollider);  // a collider under the pick-up
    root->OnTriggerEnter(wall);
    ASSERT_EQ(root->CollidingObjects().size(), 1u);
    EXPECT_EQ(root->CollidingObjects().front().Get(), wall);
}

}  // namespace

namespace {

// The anchor's animator serves as a template: its states and default state go to the pilot's own
// animator on the child model, and the anchor then loses its animator.
TEST(PilotPiece, TakesTheAnimationOfItsAnchorOnePhysicsStepAfterItsInit) {
    Engine::TestWorld world;
    Engine::GameObject* anchor = Engine::GameObject::Create("PilotPoint");
    auto* placement = anchor->AddComponent<Engine::Animator>();
    Engine::AnimatorState sit, wave;
    sit.name = "Sit";
    sit.loop = true;
    wave.name = "Wave";
    placement->states = {sit, wave};
    // The default is the second state in the list, so a copy that simply started the first one
    // would be noticed.
    placement->defaultState = "Wave";
    Engine::GameObject* pilot = Engine::GameObject::Create("Pilot");
    pilot->AddComponent<Engine::Rigidbody>();
    auto* own = Engine::GameObject::Create("Model", pilot->transform())->AddComponent<Engine::Animator>();
    auto* piece = pilot->AddComponent<Scenes::Flarnow::Scripts::Parts::CharacterPart>();
    piece->OnInit();
    piece->basePlacement = anchor;  // the placer sets the anchor right after the init
    // Nothing may be copied during the init, because the anchor is not known until the assignment
    // after it.
    EXPECT_TRUE(own->states.empty());
    // Two frames are about 0.033 s, enough to contain one physics step of 0.02 s, which is what
    // the takeover waits for.
    world.Step(2);
    ASSERT_EQ(own->states.size(), 2u);
    EXPECT_EQ(own->defaultState, "Wave");
    EXPECT_EQ(own->currentState(), "Wave");
    EXPECT_EQ(anchor->GetComponent<Engine::Animator>(), nullptr) << "the anchor's animator is gone";
}

}  // namespace
