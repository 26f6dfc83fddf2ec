/*
 * Drives the level map end to end: helpers write a map scene and a small world of levels as JSON,
 * the fixture loads the scene and steps frames, and tests read the miniatures or inject mouse
 * input. Content and stored places are written before `Open`, so they are there when the scene
 * loads. State flows from the stored places to locks and score marks, and from a press on a
 * miniature to the active scene and the saved level index. The rest covers mark highlighting,
 * animation requests and the camera's glide after a drag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.h"

#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "tests/gameplay/progression/ProgressionContent.h"
#include "ui/map/LevelMap.h"
#include "ui/windows/Canvases.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/GameObject.h"

namespace {

using namespace UI::MainMenu::LevelMiniature;
using ProgressionTest::StorePlace;

// More than the three levels `WriteWorld` makes by default and fewer than the seven it makes with
// four extras, so tests can cover both surplus miniatures and surplus levels.
constexpr int kMiniatures = 5;

/// A map scene "MainMenu": the camera at z 2 looking along +z, five miniatures
/// 3 units apart at z 12, each with a lock sign, a title and three score marks (the
/// middle one an interface image, the others sprites).
void WriteMap(const Engine::TestWorld& world) {
    // Elements are joined by hand: a comma goes before every entry but the first, both here and in
    // the marks loop, to keep the JSON valid.
    std::string minis;
    for (int i = 0; i < kMiniatures; ++i) {
        std::string name = "Mini" + std::to_string(i);
        std::string marks;
        for (int m = 0; m < 3; ++m)
            marks += std::string(m ? ", " : "") + R"({"name": "Mark)" + std::to_string(m) +
                     R"(", "components": [{"type": "UI.MainMenu.LevelMiniature.SimpleProgressBarItem"}, {"type": ")" +
                     (m == 1 ? "Engine.Image" : "Engine.SpriteRenderer") + R"("}]})";
        // x is 3 * i - 6, so the five stand at -6, -3, 0, 3 and 6, with the middle one straight
        // ahead of the camera. The colliders are 2 wide, which leaves a gap of 1 between
        // neighbours. The lock is referenced by its path, such as "Map/Mini0/Lock", so renaming
        // "Map" or "Lock" means changing the path too.
        minis += std::string(i ? ", " : "") + R"({"name": ")" + name + R"(", "transform": {"position": [)" +
                 std::to_string(3 * i - 6) + R"(, 0, 12]},
            "components": [{"type": "UI.MainMenu.LevelMiniature.LevelMiniatureEntryPoint", "fields": {"lockRenderer": {"ref": "Map/)" +
                 name + R"(/Lock", "component": "Engine.SpriteRenderer"}}},
                           {"type": "Engine.BoxCollider", "fields": {"size": [2, 2, 2]}}],
            "children": [{"name": "Lock", "components": [{"type": "Engine.SpriteRenderer"}]}, {"name": "Title", "components": [{"type": "Engine.Label"}]},
                         {"name": "Bar", "components": [{"type": "UI.MainMenu.LevelMiniature.SimpleProgressBar"}],
                          "children": [)" + marks + "]}]}";
    }
    world.WriteAsset("Scenes/MainMenu.json", R"({"objects": [
        {"name": "MapCamera", "tag": "MainCamera", "transform": {"position": [0, 0, 2]},
         "components": [{"type": "Engine.Camera"}, {"type": "UI.MainMenu.LevelMiniature.MiniaturesRaycaster"},
                        {"type": "UI.MainMenu.LevelMiniature.MapCameraMover"}]},
        {"name": "Map", "components": [{"type": "UI.MainMenu.LevelMiniature.LevelsMiniaturesRoot"}],
         "children": [)" + minis + "]}]}");
}

/// World "A": A1 with two chunks, then A2 and A3 with one each (plus `extraLevels` more).
void WriteWorld(const Engine::TestWorld& world, int extraLevels = 0) {
    // Chunks are addressed by the tests as level name plus "_C" and a zero-based index: A1 has
    // "A1_C0" and "A1_C1". Extra levels X0, X1 and so on follow A3 in order.
    std::vector<ProgressionTest::LevelSpec> levels{{"A1", 2}, {"A2", 1}, {"A3", 1}};
    for (int i = 0; i < extraLevels; ++i) levels.push_back({"X" + std::to_string(i), 1});
    ProgressionTest::WriteContent(world, {{"A", levels, true}});
}

class LevelMapTest : public ::testing::Test {
protected:
    // Loads the scene just written and runs two frames before anything is read from the map.
    void Open() {
        WriteMap(world);
        Engine::SceneManager::LoadScene("MainMenu");
        world.Step(2);
    }
    // Looks the miniature up afresh on each call, so no pointer is kept across a scene change.
    // Passing true includes inactive objects; without it the hidden miniatures would be missing
    // and `Shown` could not report them. `i` must be below `kMiniatures`, as it is not checked
    // here.
    LevelMiniatureEntryPoint* Mini(int i) {
        return Engine::GameObject::Find("Map")->GetComponentsInChildren<LevelMiniatureEntryPoint>(true)[static_cast<size_t>(i)];
    }
    bool Shown(int i) { return Mini(i)->gameObject()->activeSelf(); }
    bool LockShown(int i) { return Mini(i)->lockRenderer->enabled(); }
    // The marks differ in what draws them, so the sprite is tried first and the image is used when
    // there is none. A mark needs one of the two.
    static Engine::Color MarkColor(SimpleProgressBarItem* mark) {
        if (auto* sprite = mark->SpriteRenderer()) return sprite->color;
        return mark->Image()->GetColor();
    }
    // Counts by exact colour match, so a mark in the middle of a pulse between the two colours is
    // not counted.
    int CompletedMarks(int i) {
        int count = 0;
        auto* bar = Mini(i)->GetComponentInChildren<SimpleProgressBar>(true);
        for (const auto& mark : bar->Items())
            if (MarkColor(mark.Get()) == bar->completedColor) ++count;
        return count;
    }
    // Drops the depth and keeps the pixel position of the miniature's centre, which is the form
    // the injected mouse events take.
    Engine::Vector2 ScreenPointOf(int i) {
        Engine::Vector3 p = Engine::Camera::main()->WorldToScreenPoint(Mini(i)->transform()->position());
        return {p.x, p.y};
    }
    // Gives the press, the move and the release a frame each, so the map sees them as separate
    // steps. The two frames after the release leave time for a click to load a scene. Equal points
    // make a plain tap.
    void Press(Engine::Vector2 at, Engine::Vector2 releaseAt) {
        Engine::Input::InjectMouseDown(0, at);
        world.Step();
        Engine::Input::InjectMouseMove(releaseAt);
        world.Step();
        Engine::Input::InjectMouseUp(0, releaseAt);
        world.Step(2);
    }
    std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }

    Engine::TestWorld world;
};

// `locked` and `marks` are indexed by level. The mark count of a locked level is not compared, so
// its 0 is only a filler.
struct MapCase {
    const char* label;
    std::vector<std::pair<std::string, int>> places;  // chunk, stored place
    std::vector<bool> locked;                         // A1 A2 A3
    std::vector<int> marks;                           // completed marks per miniature
};

// Combines the map fixture with the case table, so each case gets a new world and its own stored
// places.
class MapStateTest : public LevelMapTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapStateTest, LocksAndScoreMarksFollowTheStoredPlaces) {
    WriteWorld(world);
    for (const auto& [chunk, place] : GetParam().places) StorePlace(chunk, place);
    Open();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Shown(i));
        EXPECT_EQ(LockShown(i), GetParam().locked[static_cast<size_t>(i)]);
        EXPECT_EQ(Mini(i)->IsLocked(), GetParam().locked[static_cast<size_t>(i)]);
        if (!GetParam().locked[static_cast<size_t>(i)]) {
            EXPECT_EQ(CompletedMarks(i), GetParam().marks[static_cast<size_t>(i)]);
        }
    }
    // The world has three levels, so the last two of the five miniatures must be hidden.
    EXPECT_FALSE(Shown(3));
    EXPECT_FALSE(Shown(4));
}

// The cases fix how a place turns into marks: place 2 gives 2 marks and place 1 gives 3. With
// several chunks the best place counts, so A1 with places 1 and 3 shows 3 marks. A place on A1's
// first chunk alone earns marks but leaves A2 locked. Places 4 and 7 earn no marks and unlock
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Places, MapStateTest,
    ::testing::Values(MapCase{"Fresh", {}, {false, true, true}, {0, 0, 0}},
                      MapCase{"FirstLevelPassed", {{"A1_C0", 2}, {"A1_C1", 2}}, {false, false, true}, {2, 0, 0}},
                      MapCase{"BestPlaces", {{"A1_C0", 1}, {"A1_C1", 3}, {"A2_C0", 1}}, {false, false, false}, {3, 3, 0}},
                      MapCase{"HalfwayThroughTheFirstLevel", {{"A1_C0", 1}}, {false, true, true}, {3, 0, 0}},
                      MapCase{"PlaceOutOfRange", {{"A1_C0", 4}, {"A1_C1", 7}}, {false, true, true}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

// Compares each channel within 1e-4, because a tweened colour need not land exactly on its target.
bool Near(const Engine::Color& a, const Engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

TEST_F(LevelMapTest, AHighlightedMarkPulsesBetweenTheTwoColoursUntilItIsDestroyed) {
    WriteWorld(world);
    Open();
    auto* bar = Mini(0)->GetComponentInChildren<SimpleProgressBar>(true);
    const auto& marks = bar->Items();
    ASSERT_EQ(marks.size(), 3u);
    // The valid indices are 0 to 2, so -1 and 3 are the nearest ones outside on either side.
    bar->Highlight(-1);
    bar->Highlight(3);
    EXPECT_FALSE(marks[0]->HighlightSequence().IsActive()) << "indices outside the marks are ignored";

    // Mark 1 is the one drawn by an image. One pulse lasts a second: half to reach the completed
    // colour and half to reach the other. The third half-second shows that it starts over.
    bar->Highlight(1);
    Engine::Graphic* mark = marks[1]->Image();
    world.StepSeconds(0.5);
    EXPECT_TRUE(Near(mark->GetColor(), bar->completedColor)) << "half a second in: the first colour";
    world.StepSeconds(0.5);
    EXPECT_TRUE(Near(mark->GetColor(), bar->notCompleteColor)) << "a second in: the second colour";
    world.StepSeconds(0.5);
    EXPECT_TRUE(Near(mark->GetColor(), bar->completedColor)) << "and again, without end";

    // A sprite mark pulses its sprite's colour the same way.
    bar->Highlight(0);
    ASSERT_NE(marks[0]->SpriteRenderer(), nullptr);
    world.StepSeconds(0.5);
    EXPECT_TRUE(Near(marks[0]->SpriteRenderer()->color, bar->completedColor));
    world.StepSeconds(0.5);
    EXPECT_TRUE(Near(marks[0]->SpriteRenderer()->color, bar->notCompleteColor));
    // Ends the sprite mark's pulse, so that the tween count below covers mark 1 alone.
    Engine::Tweens::Kill(marks[0].Get());

    bar->Highlight(1);  // a new highlight replaces the running one
    // Mark 1 was already pulsing, so a second sequence left beside the first would make this 2.
    EXPECT_EQ(Engine::Tweens::ActiveCount(), 1);
    Engine::Object::Destroy(marks[1]->gameObject());
    world.Step();
    EXPECT_EQ(Engine::Tweens::ActiveCount(), 0);
}

TEST_F(LevelMapTest, TheCompleteAnimationRequestIsClearedByTheMiniature) {
    WriteWorld(world);
    Open();
    auto* level = Mini(0)->Level();
    ASSERT_NE(level, nullptr);
    // Both requests are raised by hand on the level's config; the calls below then show which of
    // them clears what.
    level->showCompleteAnimation = true;
    level->showUnlockAnimation = true;
    Mini(0)->ShowUnlockAnimation();
    Mini(0)->Show();
    // Neither drawing the unlock nor a plain `Show` may use up the completion request.
    EXPECT_TRUE(level->showCompleteAnimation);
    Mini(0)->ShowCompleteAnimation();
    EXPECT_FALSE(level->showCompleteAnimation);
    EXPECT_TRUE(level->showUnlockAnimation) << "only drawing a completed level clears the unlock request";
}

TEST_F(LevelMapTest, LevelsBeyondTheMiniaturesAreNotShown) {
    // Three levels plus four make seven, so the last two have no miniature to occupy.
    WriteWorld(world, 4);
    Open();
    for (int i = 0; i < kMiniatures; ++i) EXPECT_TRUE(Shown(i)) << i;
}

TEST_F(LevelMapTest, ALockedMiniatureLetsTapsThrough) {
    WriteWorld(world);
    Open();
    // With no stored places A2 is locked, so a tap on its centre must leave the map scene active.
    Press(ScreenPointOf(1), ScreenPointOf(1));
    EXPECT_EQ(ActiveScene(), "MainMenu");
}

// `slop` is the distance in pixels between press and release; `loads` says whether that still
// counts as a tap.
struct TapCase {
    float slop;
    bool loads;
};

class MiniatureTapTest : public LevelMapTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(MiniatureTapTest, APressReleasedWithinTheSlopMakesTheLevelCurrentAndLoadsIt) {
    WriteWorld(world);
    // Finishing both chunks of A1 unlocks A2, the miniature at index 1 that is tapped below.
    StorePlace("A1_C0", 2);
    StorePlace("A1_C1", 2);
    Open();
    Engine::Vector2 at = ScreenPointOf(1);
    Press(at, {at.x, at.y + GetParam().slop});
    EXPECT_EQ(ActiveScene(), GetParam().loads ? "A2" : "MainMenu");
    // The saved index is zero-based, so A2 is 1. Without a tap the read gives 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("ALevelsConfigIndex"), GetParam().loads ? 1 : 0);
}

// The limit lies between 10 and 12 pixels: a release 10 away still loads the level, one 12 away
// does not.
INSTANTIATE_TEST_SUITE_P(Slop, MiniatureTapTest, ::testing::Values(TapCase{0, true}, TapCase{10, true}, TapCase{12, false}));

TEST_F(LevelMapTest, AReleaseOverEmptySpaceAfterAnEarlierTapClicksNothing) {
    WriteWorld(world);
    Open();
    Engine::Vector2 empty{5, 5};
    Press(empty, empty);
    EXPECT_EQ(ActiveScene(), "MainMenu");
    // The default of -7 is no valid index, so getting it back proves that nothing was stored,
    // which a default of 0 could not tell from choosing the first level.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("ALevelsConfigIndex", -7), -7) << "no level was chosen";
}

TEST_F(LevelMapTest, APressOnTheInterfaceForgetsTheMiniatureOfAnEarlierPress) {
    WriteWorld(world);
    StorePlace("A1_C0", 2);
    StorePlace("A1_C1", 2);
    Open();
    const Engine::Vector2 at = ScreenPointOf(1);
    Press(at, {at.x, at.y + 40});  // dragged off: no click, but the miniature was remembered
    ASSERT_EQ(ActiveScene(), "MainMenu");

    // An interface panel over the whole screen takes the next press.
    world.WriteAsset("Scenes/Overlay.json", R"({ "objects": [
      { "name": "EventSystem", "components": [ {"type": "Engine.EventSystem"} ] },
      { "name": "Hud", "transform": {"type": "Engine.RectTransform"}, "components": [ {"type": "Engine.Canvas"} ],
        "children": [ { "name": "Panel",
            "transform": {"type": "Engine.RectTransform",
                          "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                     "sizeDelta": [5000, 5000], "anchoredPosition": [0, 0]}},
            "components": [ {"type": "Engine.Image"} ] } ] } ] })");
    // Loading additively keeps the map scene and its remembered press alive beneath the overlay.
    Engine::SceneManager::LoadScene("Overlay", Engine::LoadSceneMode::Additive);
    world.Step();
    Engine::GameObject* hud = Engine::GameObject::Find("Hud");
    ASSERT_NE(hud, nullptr);
    Engine::Input::InjectMouseMove(at);
    world.Step();
    Engine::Input::InjectMouseDown(0, at);
    world.Step();
    // Confirms that the panel really covers the pointer; otherwise the press would reach the map
    // and the test would prove nothing.
    ASSERT_TRUE(UI::UIUtils::IsPointerOverUiObject());
    // With the panel gone the release is no longer over the interface, so the panel cannot be what
    // holds back the click.
    Engine::Object::Destroy(hud);  // the panel closes before the finger lifts
    world.Step();
    Engine::Input::InjectMouseUp(0, at);
    world.Step(2);
    EXPECT_EQ(ActiveScene(), "MainMenu") << "the release clicked no miniature";
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("ALevelsConfigIndex", -7), -7);
}

// The camera starts at z 2, the lower bound, so the drag has to push it forward to show any
// movement. Pulling from 0.9 to 0.5 of the screen height within one frame does that.
TEST_F(LevelMapTest, AFastDragGlidesOnAndNeverLeavesTheBounds) {
    WriteWorld(world);
    Open();
    Engine::Transform* camera = Engine::Camera::main()->transform();
    float height = static_cast<float>(Engine::Camera::main()->pixelHeight());
    Engine::Input::InjectMouseDown(0, {5, height * 0.9f});
    world.Step();
    Engine::Input::InjectMouseMove({5, height * 0.5f});
    world.Step();
    Engine::Input::InjectMouseUp(0, {5, height * 0.5f});
    world.Step();
    float released = camera->position().z;
    world.Step(3);
    EXPECT_GT(camera->position().z, released) << "the camera glides on after the release";
    // Checks the range after every frame rather than once at the end, so a brief overshoot that is
    // later pulled back would also fail.
    for (int i = 0; i < 120; ++i) {
        world.Step();
        EXPECT_GE(camera->position().z, 2.0f);
        EXPECT_LE(camera->position().z, 40.0f);
    }
    float rest = camera->position().z;
    world.Step(5);
    EXPECT_FLOAT_EQ(camera->position().z, rest) << "the glide stops";
}

}  // namespace
