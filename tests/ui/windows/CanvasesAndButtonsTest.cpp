// The canvas helpers and the small state and level buttons of the interface.

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/GameController.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/Canvases.h"
#include "ui/windows/UiAnimation.h"

namespace {

using Engine::GameObject;
using GameCore::GameController;
using GameCore::GameState;
using namespace GameCore::UI;

// ---- the popup canvas ----------------------------------------------------------

class PopupCanvasTest : public ::testing::Test {
protected:
    /// A canvas with its camera and two state-driven panels (shown in BUILD
    /// and in BUILD or CRATE), then the controller.
    PopupCanvasController* Make(bool dontDisableCamera) {
        // Neither panel lists LOADING, so the canvas starts with nothing shown and the tests can
        // check the off state first.
        GameController::Instance().SetGameState(GameState::LOADING);
        GameObject* cameraObject = GameObject::Create("PopupCamera");
        camera = cameraObject->AddComponent<Engine::Camera>();
        GameObject* root = GameObject::Create("Popups");
        canvas = root->AddComponent<Engine::Canvas>();
        canvas->worldCamera = camera;
        raycaster = root->AddComponent<Engine::GraphicRaycaster>();
        first = Panel(root, {GameState::BUILD});
        second = Panel(root, {GameState::BUILD, GameState::CRATE});
        // The root is inactive while the controller is added, so dontDisableCamera is set before
        // the controller wakes and decides about the camera.
        root->SetActive(false);
        auto* controller = root->AddComponent<PopupCanvasController>();
        controller->dontDisableCamera = dontDisableCamera;
        root->SetActive(true);
        world.Step();
        return controller;
    }
    // The panel follows the game state by itself and is hidden 500 units below its place. The
    // tests never show or hide one directly; they only change the state.
    static UiAnimation* Panel(GameObject* root, std::vector<GameState> states) {
        GameObject* panel = GameObject::Create("Panel", root->transform());
        auto* animation = panel->AddComponent<UiAnimation>();
        animation->ShowGameStates = std::move(states);
        animation->UseGameStateToShowHide = true;
        animation->HidePos = Engine::Vector3(0, -500, 0);
        return animation;
    }
    void SetState(GameState state) {
        GameController::Instance().SetGameState(state);
        // Gives the panels' show and hide animations time to run out before a test looks at the
        // canvas.
        world.StepSeconds(0.7);
    }
    // True only when the canvas and its raycaster are both on: a canvas that is drawn but takes no
    // input does not count.
    bool On() const { return canvas->enabled() && raycaster->enabled(); }

    Engine::TestWorld world;
    // Set by Make and null until then, so a test calls Make before On() or SetState. The objects
    // belong to the world, not to the fixture.
    Engine::Camera* camera = nullptr;
    Engine::Canvas* canvas = nullptr;
    Engine::GraphicRaycaster* raycaster = nullptr;
    UiAnimation* first = nullptr;
    UiAnimation* second = nullptr;
};

// The number of shown panels goes 0, 2, 1, 0 through LOADING, BUILD, CRATE and GAMEPLAY. The step
// to 1 matters most: one panel hiding must not switch the canvas off under the other.
TEST_F(PopupCanvasTest, TheCanvasAndItsCameraAreOnWhileAnyPanelIsShown) {
    PopupCanvasController* controller = Make(/*dontDisableCamera=*/false);
    EXPECT_FALSE(On());
    EXPECT_FALSE(camera->enabled()) << "the camera goes off with the canvas";
    SetState(GameState::BUILD);
    EXPECT_TRUE(On());
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(controller->ActiveCount(), 2);
    SetState(GameState::CRATE);  // one panel hides, the other stays
    EXPECT_TRUE(On());
    EXPECT_EQ(controller->ActiveCount(), 1);
    SetState(GameState::GAMEPLAY);
    EXPECT_FALSE(On());
    EXPECT_FALSE(camera->enabled());
}

TEST_F(PopupCanvasTest, ACameraMarkedToStayIsLeftAlone) {
    Make(/*dontDisableCamera=*/true);
    EXPECT_FALSE(On());
    EXPECT_TRUE(camera->enabled());
    // Goes through a full show and hide, since the camera must survive the canvas going off again
    // and not just its first start.
    SetState(GameState::BUILD);
    SetState(GameState::GAMEPLAY);
    EXPECT_FALSE(On());
    EXPECT_TRUE(camera->enabled());
}

TEST_F(PopupCanvasTest, APanelDestroyedWhileShownLeavesTheOpenSet) {
    PopupCanvasController* controller = Make(false);
    SetState(GameState::CRATE);  // only the second panel
    ASSERT_EQ(controller->ActiveCount(), 1);
    // The state stays CRATE, so no hide animation ever runs for this panel. Its destruction alone
    // has to take it out of the count, or the count would stay at 1 and keep the canvas on.
    Engine::Object::Destroy(second->gameObject());
    world.Step(2);
    EXPECT_EQ(controller->ActiveCount(), 0);
    EXPECT_FALSE(On()) << "no panel is left to hide, so the canvas goes off now";
}

// ---- layout helpers -------------------------------------------------------------

Engine::RectTransform* RectChild(GameObject* parent, const char* name) {
    GameObject* child = GameObject::Create(name, parent->transform());
    child->AddComponent<Engine::RectTransform>();
    // The transform is read after the RectTransform has been added, since the cast gives null for
    // a plain transform.
    return dynamic_cast<Engine::RectTransform*>(child->transform());
}

TEST(CanvasHelpers, FitInParentScalesTheOriginSizeOntoItsParentAndRefusesAZeroSize) {
    Engine::TestWorld world;
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Engine::RectTransform>();
    auto* parent = dynamic_cast<Engine::RectTransform*>(root->transform());
    parent->SetSizeDelta({400, 300});
    Engine::RectTransform* child = RectChild(root, "Fit");
    child->SetLocalPosition({5, 6, 7});
    auto* fit = child->gameObject()->AddComponent<FitInParentScaller>();
    fit->originSize = {200, 100};
    world.Step();
    // Each axis is scaled on its own, 400 / 200 = 2 and 300 / 100 = 3, so the proportions are not
    // kept. The z scale becomes 0, and the position set above is reset to zero.
    EXPECT_EQ(child->localScale(), Engine::Vector3(2, 3, 0));
    EXPECT_EQ(child->localPosition(), Engine::Vector3::Zero());

    // A zero in one axis is enough to refuse. The helper warns, disables itself and leaves the
    // last good scale of 2 and 3 in place.
    fit->originSize = {0, 100};
    world.Step();
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "has no origin size"));
    EXPECT_FALSE(fit->enabled()) << "no division by zero, the helper stops";
    EXPECT_EQ(child->localScale(), Engine::Vector3(2, 3, 0));
}

TEST(CanvasHelpers, TheScaleHelperSetsItsRectangleAtTheEndOfTheFirstFrame) {
    Engine::TestWorld world;
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<Engine::RectTransform>();
    Engine::RectTransform* rect = RectChild(root, "Scaled");
    auto* helper = rect->gameObject()->AddComponent<CanvasScaleHelper>();
    helper->anchoredPosition = {10, 20};
    helper->sizeDelta = {30, 40};
    helper->anchorMin = {0.25f, 0.25f};
    helper->anchorMax = {0.75f, 0.75f};
    // The values are assigned after the component was added, and nothing reaches the rectangle
    // until a frame has run.
    EXPECT_NE(rect->sizeDelta(), Engine::Vector2(30, 40));
    world.Step();
    // Reading all four back also shows that setting the anchors does not disturb the position and
    // size, whatever order the helper writes them in.
    EXPECT_EQ(rect->anchoredPosition(), Engine::Vector2(10, 20));
    EXPECT_EQ(rect->sizeDelta(), Engine::Vector2(30, 40));
    EXPECT_EQ(rect->anchorMin(), Engine::Vector2(0.25f, 0.25f));
    EXPECT_EQ(rect->anchorMax(), Engine::Vector2(0.75f, 0.75f));
}

TEST(CanvasHelpers, TheInputBlockerGoesOnTopAndRaisesItsBlockOnlyWhenAsked) {
    Engine::TestWorld world;
    GameObject* root = GameObject::Create("Root");
    GameObject* blocker = GameObject::Create("Blocker", root->transform());
    // Created after the blocker, so the blocker starts at index 0 and has to move to reach the
    // last index, 1. Block is a child of the blocker and does not count among these siblings.
    GameObject::Create("Later", root->transform());
    GameObject* block = GameObject::Create("Block", blocker->transform());
    auto* script = blocker->AddComponent<InputBlockerScript>();
    script->blockObject = block;
    world.Step();
    EXPECT_EQ(InputBlockerScript::Instance(), script);
    EXPECT_EQ(blocker->transform()->GetSiblingIndex(), 1) << "drawn over its siblings";
    // The block object was created active, so the script itself must have switched it off at the
    // start.
    EXPECT_FALSE(block->activeSelf());
    script->BlockInput(true);
    EXPECT_TRUE(block->activeSelf());
    script->BlockInput(false);
    EXPECT_FALSE(block->activeSelf());
}

TEST(CanvasHelpers, TheMainCanvasIsFoundWhileItLivesAndForgottenWhenDestroyed) {
    Engine::TestWorld world;
    EXPECT_EQ(MainCanvas::Instance(), nullptr);
    EXPECT_FALSE(MainCanvas::InstanceExists());
    GameObject* hud = GameObject::Create("Hud");
    hud->AddComponent<Engine::RectTransform>();
    hud->AddComponent<Engine::Canvas>();
    auto* main = hud->AddComponent<MainCanvas>();
    // No frame has run yet: the canvas is known as soon as the component is added.
    EXPECT_TRUE(MainCanvas::InstanceExists());
    EXPECT_EQ(MainCanvas::Instance(), main);
    EXPECT_NE(main->Canvas(), nullptr);
    EXPECT_NE(main->RectTransform(), nullptr);
    Engine::Object::Destroy(hud);
    // The destruction is given a frame to take effect. After it Instance() must give null and not
    // a pointer to the destroyed canvas.
    world.Step();
    EXPECT_FALSE(MainCanvas::InstanceExists());
    EXPECT_EQ(MainCanvas::Instance(), nullptr);
}

// ---- buttons ----------------------------------------------------------------------

template <typename T>
T* ButtonWith(const char* name) {
    GameObject* object = GameObject::Create(name);
    object->AddComponent<Engine::Button>();
    return object->AddComponent<T>();
}

// Runs the click handlers directly, whether or not the button is active. That lets a test show
// that a hidden button has no handler bound.
void Click(Engine::Component* behaviour) { behaviour->GetComponent<Engine::Button>()->onClick.Invoke(); }

TEST(StateButtons, ChangeStateRequestsItsStateAndStepsBackFromItWhenAllowed) {
    Engine::TestWorld world;
    GameController& game = GameController::Instance();
    game.SetGameState(GameState::BUILD);
    auto* button = ButtonWith<ChangeStateButton>("Pause");
    button->stateToChange = GameState::DEBUG_PANEL;
    Click(button);
    EXPECT_EQ(game.CurrentGameState(), GameState::DEBUG_PANEL);
    Click(button);
    EXPECT_EQ(game.CurrentGameState(), GameState::DEBUG_PANEL) << "without the back step: a request for the same state";
    button->canSetLastState = true;
    Click(button);
    // A single step back reaches BUILD although DEBUG_PANEL was requested twice, so the repeated
    // request left nothing extra to undo.
    EXPECT_EQ(game.CurrentGameState(), GameState::BUILD);
    button->gameObject()->SetActive(false);
    Click(button);
    // Had the handler still been bound, this click would have moved the game to DEBUG_PANEL again.
    EXPECT_EQ(game.CurrentGameState(), GameState::BUILD) << "a hidden button is not bound";
}

TEST(StateButtons, SetLastStateStepsPastIgnoredStatesAndStopsAtTheBottom) {
    Engine::TestWorld world;
    GameController& game = GameController::Instance();
    // Builds a history to walk back through. From DEBUG_PANEL the first step back gives CRATE,
    // which is ignored, so the button goes on to BUILD.
    for (GameState state : {GameState::MAIN_MENU, GameState::BUILD, GameState::CRATE, GameState::DEBUG_PANEL})
        game.SetGameState(state);
    auto* button = ButtonWith<SetLastStateButton>("Back");
    button->ignoreStates = {GameState::CRATE};
    Click(button);
    EXPECT_EQ(game.CurrentGameState(), GameState::BUILD) << "past the ignored CRATE";
    // With every remaining state ignored there is no valid place to stop, so the walk must end by
    // noticing that a step changed nothing, or it would loop forever.
    button->ignoreStates = {GameState::MAIN_MENU, GameState::LAUNCH, GameState::BUILD};
    Click(button);  // every state left is ignored: it stops where no step changes anything
    EXPECT_EQ(game.History().size() <= 1, true);
}

TEST(StateButtons, ClearDataDeletesEveryEntryAndQuits) {
    Engine::TestWorld world;
    // One integer and one string entry, so the deletion is seen to cover both kinds.
    Engine::PlayerPrefs::SetInt("a", 1);
    Engine::PlayerPrefs::SetString("b", "x");
    auto* button = ButtonWith<ClearDataAndExit>("Clear");
    Click(button);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("b"));
    // Quitting is only recorded in the runtime here, which is why the test can still run and check
    // it.
    EXPECT_TRUE(Engine::Runtime::Instance().IsQuitting());
}

TEST(StateButtons, SkipRestartsTheLevel) {
    Engine::TestWorld world;
    // The result is dropped on purpose: the call only makes sure that the controller exists before
    // the level does.
    GameController::Instance();
    GameObject* levelObject = GameObject::Create("Level");
    auto* level = levelObject->AddComponent<Game::LevelBase>();
    world.Step();
    int restarts = 0;
    level->OnLevelRestarted.Add(Engine::Delegate<void()>::Keyed(&restarts, nullptr, [&restarts] { ++restarts; }));
    // The level has to be running first; otherwise IsStarted() being false at the end would prove
    // nothing.
    level->PlayLevel();
    GameObject* skipObject = GameObject::Create("Skip");
    auto* button = skipObject->AddComponent<Engine::Button>();
    // Kept inactive until _button is assigned, so the component has its button when it is enabled
    // and binds the click.
    skipObject->SetActive(false);
    skipObject->AddComponent<SkipButtonUI>()->_button = button;
    skipObject->SetActive(true);
    button->onClick.Invoke();
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(level->IsStarted());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
}

TEST(StateButtons, TheQuestionPopUpShowsItsButtonsAndAnswersOnce) {
    Engine::TestWorld world;
    GameObject* root = GameObject::Create("Question");
    GameObject* yes = GameObject::Create("Yes", root->transform());
    GameObject* no = GameObject::Create("No", root->transform());
    // The root sleeps while the two buttons are assigned, so the popup wakes with both references
    // filled.
    root->SetActive(false);
    auto* popup = root->AddComponent<QuestionPopUp>();
    popup->buttonYes = yes;
    popup->buttonNo = no;
    root->SetActive(true);
    world.Step();
    EXPECT_EQ(QuestionPopUp::Instance(), popup);
    int yeses = 0, nos = 0;
    // The empty handler stands for no second answer, so the popup hides the no button instead of
    // offering one that does nothing.
    popup->Show("Sure?", [&] { ++yeses; }, {}, Engine::TextAlignment::Center);
    EXPECT_FALSE(no->activeSelf()) << "no answer offered without a no handler";
    popup->YesClicked();
    EXPECT_EQ(yeses, 1);
    // The same popup is used again, so the second call must bring the no button back and replace
    // the old handlers. Answering no then raises nos alone and leaves yeses at 1.
    popup->Show("Really?", [&] { ++yeses; }, [&] { ++nos; }, Engine::TextAlignment::Center);
    EXPECT_TRUE(no->activeSelf());
    popup->NoClicked();
    EXPECT_EQ(nos, 1);
    EXPECT_EQ(yeses, 1);
}

}  // namespace
