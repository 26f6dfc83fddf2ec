/*
 * Exercises the in-game debug tools: panels that pick a level or chunk, key-driven helpers, a
 * slider field, a trajectory trail and camera controls. The level and chunk fixtures write small
 * worlds and scenes as assets first, then build a panel, step its index and load the choice, and
 * read the result from labels, the active scene or saved counters. Other tests inject keys or move
 * controls and step the world where the effect needs a frame. Objects that read their references
 * on activation are kept inactive until these are set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "gameplay/debug/DebugPanels.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/FollowCamera.h"
#include "engine/media/Rendering.h"
#include "engine/ui/Controls.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using Engine::GameObject;
using Engine::PlayerPrefs;
using GameplayUtils::Debug::LoadChunk;
using GameplayUtils::Debug::LoadLevel;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
namespace World = Scenes::Flarnow::Scripts::World;

/// A panel object with its window child and labels, built like the debug canvas builds it.
template <typename Panel>
Panel* MakePanel(const char* name) {
    GameObject* go = GameObject::Create(name);
    GameObject* window = GameObject::Create("Window", go->transform());
    // Kept inactive until the window is assigned, so that the panel's creation code already finds
    // it.
    go->SetActive(false);
    auto* panel = go->AddComponent<Panel>();
    panel->window = window;
    go->SetActive(true);  // first activation: the panel's creation hides it again
    return panel;
}

// ---- level panel ----

class LoadLevelTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    LoadLevel* panel = nullptr;
    Engine::Label* worldLabel = nullptr;
    Engine::Label* levelLabel = nullptr;

    // The content has to exist before the panel is made. The two worlds differ in size, four
    // levels against two, so a wrap that used the wrong world's count would show. The labels are
    // filled in by the first step of the panel, not here.
    void SetUp() override {
        ProgressionTest::WriteContent(world, {{"Forest", {{"F1"}, {"F2"}, {"F3"}, {"F4"}}, true},
                                              {"Desert", {{"D1"}, {"D2"}}, false}});
        panel = MakePanel<LoadLevel>("LevelPanel");
        worldLabel = GameObject::Create("World")->AddComponent<Engine::Label>();
        levelLabel = GameObject::Create("Level")->AddComponent<Engine::Label>();
        panel->worldLabel = worldLabel;
        panel->levelLabel = levelLabel;
    }
};

TEST_F(LoadLevelTest, HidesItselfWhenCreatedAndTogglesItsWindow) {
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    // Whether the window starts open is left free; the test checks just that Toggle reverses it.
    bool shown = panel->window->activeSelf();
    panel->Toggle();
    EXPECT_NE(panel->window->activeSelf(), shown);
}

TEST_F(LoadLevelTest, LevelsWrapBothWaysInAWorldOfFour) {
    std::vector<std::string> shown;
    // Starting from index 0, four steps give 1, 2, 3 and then 0 again, and one step back from 0
    // lands on 3.
    for (int i = 0; i < 4; ++i) {
        panel->NextLevel();
        shown.push_back(levelLabel->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "0"}));
    panel->PreviousLevel();
    EXPECT_EQ(levelLabel->text(), "3");
    EXPECT_EQ(worldLabel->text(), "Forest");
}

TEST_F(LoadLevelTest, WorldsWrapAndStartAtTheirFirstLevel) {
    // Moves off level 0 first, so that the reset to 0 on changing worlds can be seen.
    panel->NextLevel();
    panel->NextWorld();
    EXPECT_EQ(worldLabel->text(), "Desert");
    EXPECT_EQ(panel->levelIndex, 0);
    panel->NextWorld();
    EXPECT_EQ(worldLabel->text(), "Forest");
    panel->PreviousWorld();
    EXPECT_EQ(worldLabel->text(), "Desert");
    // Desert has two levels, so two steps go 0, 1, 0. With Forest's count of four this would show
    // 2.
    panel->NextLevel();
    panel->NextLevel();
    EXPECT_EQ(levelLabel->text(), "0") << "the chosen world's own level count";
}

TEST_F(LoadLevelTest, LoadOpensTheChosenLevelWithoutChangingTheCurrentWorld) {
    World::WorldsConfigs* worlds = World::WorldsConfigs::Instance();
    ASSERT_NE(worlds, nullptr);
    // Picks Desert and then index 1, which is the level D2.
    panel->NextWorld();
    panel->NextLevel();
    panel->Load();
    // Loading takes some frames, so the active scene is checked after a generous wait.
    world.StepSeconds(3);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "D2");
    // The panel opens a level of another world, but the player's progress still points to Forest.
    EXPECT_EQ(worlds->CurrentWorld()->Name(), "Forest");
}

TEST(LoadLevelWithoutWorldsTest, StepsAndLoadDoNothing) {
    Engine::TestWorld world;
    // The config exists but lists no worlds. Wrapping an index by a count of zero would divide by
    // zero, so the steps have to leave early and keep index 0.
    world.WriteAsset("Resources/Configs/Worlds/WorldsConfigs.json",
                     R"({"type": "Scenes.Flarnow.Scripts.World.WorldsConfigs", "name": "WorldsConfigs", "fields": {"worlds": []}})");
    auto* panel = MakePanel<LoadLevel>("LevelPanel");
    EXPECT_NO_THROW({
        panel->NextWorld();
        panel->PreviousWorld();
        panel->NextLevel();
        panel->PreviousLevel();
        panel->Load();
    });
    EXPECT_EQ(panel->worldIndex, 0);
}

// ---- chunk panel ----

/// World "A" with level "A1" of `chunks` chunks, loaded.
class LoadChunkTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    LoadChunk* panel = nullptr;
    std::vector<int> passes;

    // The order matters: the progression content and the scene file are written first, then the
    // scene is loaded, and the panel comes last, when the level's chunks are in place.
    void SetUp() override {
        const int chunks = 3;
        ProgressionTest::WriteContent(world, {{"A", {{"A1", chunks}}, true}});
        std::string children;
        // Builds one JSON object per chunk, with a comma before each but the first. Chunk i points
        // to the settings asset A1_C followed by i.
        for (int i = 0; i < chunks; ++i)
            children += std::string(i ? ", " : "") + R"({"name": "Chunk)" + std::to_string(i) +
                        R"(", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunk", "fields": {"settings": {"asset": "Configs/Test/A1_C)" +
                        std::to_string(i) + R"("}}}]})";
        world.WriteAsset("Scenes/A1.json", R"({"objects": [{"name": "Level",
            "components": [{"type": "Game.LevelBase", "fields": {}}],
            "children": [
              {"name": "Content", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.ContentContainer"}]},
              {"name": "Chunks", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController"}],
               "children": [)" + children + "]}]}]}");
        Engine::SceneManager::LoadScene("A1");
        // Two frames let the loaded scene replace the old one and start its controllers.
        world.Step(2);
        // The event is shared beyond this fixture, so the handler gets a key made of this and
        // null.
        World::ProgressionEvents::CheckpointComplete().Add(
            Engine::Delegate<void(int)>::Keyed(this, nullptr, [this](int chunk) { passes.push_back(chunk); }));
        panel = MakePanel<LoadChunk>("ChunkPanel");
    }
    void TearDown() override {
        // The key must match the one used in SetUp. Otherwise the handler would stay behind and
        // write into a destroyed fixture.
        World::ProgressionEvents::CheckpointComplete().RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    }
    // Dereferences the instance without a check, so it may be used only while the level is loaded.
    LevelChunksController& Controller() { return *LevelChunksController::Instance(); }
};

TEST_F(LoadChunkTest, HidesItselfAndItsWindowWhenCreated) {
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(panel->window->activeSelf());
}

TEST_F(LoadChunkTest, StepsWrapOverTheScenesChunks) {
    // Index 2 is the last of three chunks, so one step forward wraps to 0 and one step back
    // returns to 2.
    panel->chunkIndex = 2;
    panel->Next();
    EXPECT_EQ(panel->chunkIndex, 0);
    panel->Previous();
    EXPECT_EQ(panel->chunkIndex, 2);
}

TEST_F(LoadChunkTest, LoadingAChunkCountsThePassOfTheChunkTheLevelWasOn) {
    ASSERT_EQ(Controller().CurrentChunk(), 0);
    // Remembers the counter so that the check below is about the increase and not the absolute
    // number.
    int total = PlayerPrefs::GetInt("totalChunkCompleteCount");
    // Opened by hand, since creation hid it; otherwise the final check that Load closes the window
    // would prove nothing.
    panel->window->SetActive(true);
    panel->Next();
    panel->Load();
    EXPECT_EQ(passes, std::vector<int>{0}) << "the restart ends the run on the chunk that was active";
    EXPECT_EQ(PlayerPrefs::GetInt("totalChunkCompleteCount"), total + 1);
    EXPECT_EQ(PlayerPrefs::GetInt("A1_C1_score"), 0) << "the chosen chunk was not played";
    // No frame has run since Load, so the chunk change and the activation of its objects happen
    // inside the call.
    EXPECT_EQ(Controller().CurrentChunk(), 1);
    EXPECT_TRUE(Controller().Chunks()[1]->gameObject()->activeSelf());
    EXPECT_FALSE(Controller().Chunks()[0]->gameObject()->activeSelf());
    EXPECT_FALSE(panel->window->activeSelf());
}

TEST(LoadChunkWithoutLevelTest, StepsAndLoadDoNothing) {
    Engine::TestWorld world;
    // No level scene is loaded here, so there are no chunks to step through.
    auto* panel = MakePanel<LoadChunk>("ChunkPanel");
    EXPECT_NO_THROW({
        panel->Next();
        panel->Previous();
        panel->Load();
    });
    EXPECT_EQ(panel->chunkIndex, 0);
}

// ---- small tools ----

TEST(DebugToolsTest, ObjectActivatorFlipsItsTargetOnItsKey) {
    Engine::TestWorld world;
    GameObject* target = GameObject::Create("Target");
    auto* activator = GameObject::Create("Activator")->AddComponent<ObjectActivator>();
    activator->target = target;
    activator->toggleKey = Engine::KeyCode::F1;
    world.Step();
    Engine::Input::InjectKeyDown(Engine::KeyCode::F1);
    world.Step();
    EXPECT_FALSE(target->activeSelf());
    world.Step();
    EXPECT_FALSE(target->activeSelf()) << "a held key flips once";
    // Release and press come before the same frame and count as a new press. The second frame then
    // shows that holding the key does not flip the target back.
    Engine::Input::InjectKeyUp(Engine::KeyCode::F1);
    Engine::Input::InjectKeyDown(Engine::KeyCode::F1);
    world.Step(2);
    EXPECT_TRUE(target->activeSelf());
}

TEST(DebugToolsTest, ShowInDebugHidesItsObject) {
    Engine::TestWorld world;
    GameObject* go = GameObject::Create("DebugOnly");
    go->AddComponent<GameplayUtils::Debug::ShowInDebug>();
    // The object is already hidden when AddComponent returns, without a frame.
    EXPECT_FALSE(go->activeSelf());
}

TEST(DebugToolsTest, RigidBodyTestThrustsForOneSecondThenFreezes) {
    Engine::TestWorld world;
    // The body starts kinematic and without gravity, so movement in the first half second could
    // come only from a thrust that started too early.
    Engine::Physics::SetGravity({0, 0, 0});
    GameObject* go = GameObject::Create("Box");
    auto* body = go->AddComponent<Engine::Rigidbody>();
    body->SetIsKinematic(true);
    GameObject* point = GameObject::Create("Nozzle", go->transform());
    auto* rigTest = go->AddComponent<RigidBodyTests>();
    rigTest->forcePoint = point->transform();
    world.StepSeconds(0.5);
    EXPECT_EQ(go->transform()->position(), Engine::Vector3(0, 0, 0)) << "nothing before the space key";

    Engine::Physics::SetGravity({0, -10, 0});
    // The body itself ignores the new gravity, so it does not fall while it is being pushed.
    body->SetUseGravity(false);
    Engine::Input::InjectKeyDown(Engine::KeyCode::Space);
    world.Step();
    // The key is let go after one frame; the thrust must run on its own timer and not on the held
    // key.
    Engine::Input::InjectKeyUp(Engine::KeyCode::Space);
    EXPECT_TRUE(rigTest->isStarted);
    EXPECT_FALSE(body->isKinematic());
    world.StepSeconds(0.5);
    // Half a second at about 10 m/s per second gives roughly 5 m/s, so the limit of 2 leaves
    // plenty of room.
    EXPECT_GT(body->velocity().z, 2) << "about 10 m/s per second along the nozzle's forward";
    // 0.5 + 0.6 = 1.1 s, just past the one second of thrust. The body must then be kinematic
    // again.
    world.StepSeconds(0.6);
    EXPECT_FALSE(rigTest->isStarted);
    EXPECT_TRUE(body->isKinematic());
}

}  // namespace

namespace {

using Engine::GameObject;

TEST(DebugSliderFieldTest, SettingAValueMovesTheSliderWithoutAnEvent) {
    Engine::TestWorld world;
    GameObject* go = GameObject::Create("Field");
    // The field is not given its slider or label and has to find them below its own object. It
    // stays inactive until these children and the range are in place.
    go->SetActive(false);
    auto* slider = GameObject::Create("Slider", go->transform())->AddComponent<Engine::Slider>();
    auto* label = GameObject::Create("Label", go->transform())->AddComponent<Engine::Label>();
    auto* field = go->AddComponent<GameplayUtils::Debug::DebugSliderField>();
    field->min = 0;
    field->max = 10;
    go->SetActive(true);
    std::vector<float> values;
    field->ValueChanged.Add([&values](float v) { values.push_back(v); });
    // 5 in the range 0 to 10 is 0.5 on the slider. Setting the value from code must not raise
    // ValueChanged, or a listener could answer its own update.
    field->SetValue(5, "{0:F1} m");
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    EXPECT_EQ(label->text(), "5.0 m");
    EXPECT_TRUE(values.empty());
    // Moving the slider itself goes the other way: 0 + 0.8 * 10 = 8, raised once. The label keeps
    // the format passed to the last SetValue.
    slider->SetValue(0.8f);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_FLOAT_EQ(values[0], 8);
    EXPECT_FLOAT_EQ(field->Value(), 8);
    EXPECT_EQ(label->text(), "8.0 m");
}

TEST(BaseDebugTrailTest, FollowsTheBuildSiteClearsOnTapToPlayAndSavesACopy) {
    Engine::TestWorld world;
    // Called for its effect alone, so the game controller is there before the trail is added.
    GameCore::GameController::Instance();
    GameObject* site = GameObject::Create("Base");
    auto* trail = site->AddComponent<Scenes::Flarnow::Scripts::BaseDebugTrail>();
    ASSERT_NE(trail->trailRenderer.Get(), nullptr);
    EXPECT_FLOAT_EQ(trail->trailRenderer->widthMultiplier, 0.1f);
    EXPECT_FLOAT_EQ(trail->trailRenderer->time, 100);
    // Moves one unit per frame, so each step is far enough to leave a point of its own in the
    // trail.
    for (int i = 1; i <= 5; ++i) {
        site->transform()->SetPosition({0, static_cast<float>(i), 0});
        world.Step();
    }
    int recorded = trail->trailRenderer->positionCount();
    EXPECT_GE(recorded, 5);
    trail->SaveTrajectory();
    // The copy is looked up on the site or below it, and holds as many points as the trail had
    // when it was saved.
    auto* line = site->GetComponentInChildren<Engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), recorded);
    EXPECT_EQ(line->transform()->localPosition(), Engine::Vector3::Zero());
    // The state change empties the live trail. The saved line has its own points and is not
    // touched.
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::TAP_TO_PLAY);
    EXPECT_EQ(trail->trailRenderer->positionCount(), 0);
    EXPECT_EQ(line->positionCount(), recorded) << "the saved copy stays";
}

TEST(CameraPanelsTest, TheFlipToggleMirrorsTheFlightCamera) {
    Engine::TestWorld world;
    GameObject* rig = GameObject::Create("Rig");
    auto* follow = rig->AddComponent<GameCore::Camera::CameraGameplayBehaviour>();
    follow->posOffset = {3, 2, -5};
    GameObject* panel = GameObject::Create("Panel");
    // Both camera components find their toggle or slider assigned by the time the panel becomes
    // active.
    panel->SetActive(false);
    auto* toggle = GameObject::Create("Flip", panel->transform())->AddComponent<Engine::Toggle>();
    auto* flip = panel->AddComponent<CamFlipDebug>();
    flip->flipToggle = toggle;
    auto* slider = GameObject::Create("Height", panel->transform())->AddComponent<Engine::Slider>();
    // Widens the slider's range so that the height of 12 set below lies inside it.
    slider->maxValue = 20;
    auto* height = panel->AddComponent<CamScaleDebug>();
    height->ySlider = slider;
    panel->SetActive(true);
    // Turning the toggle on mirrors the view: the yaw becomes -90 and the side offset goes from 3
    // to -3. Turning it off brings back 90 and 3. Both take effect inside the call.
    toggle->SetIsOn(true);
    EXPECT_FLOAT_EQ(follow->rotOffset.y, -90);
    EXPECT_FLOAT_EQ(follow->posOffset.x, -3);
    toggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(follow->rotOffset.y, 90);
    EXPECT_FLOAT_EQ(follow->posOffset.x, 3);
    slider->SetValue(12);
    // The height is checked after a frame, unlike the flip, which is checked right after the
    // toggle changes.
    world.Step();
    EXPECT_FLOAT_EQ(follow->posOffset.y, 12);
}

}  // namespace
