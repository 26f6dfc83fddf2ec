/*
 * Tests the animation that moves or fades a panel between a shown and a hidden pose, driven by
 * game states or by direct Show and Hide calls. The fixture builds a panel under an active root
 * and writes its five events to a list, so that tests can compare their exact order as well as the
 * pose. Time is advanced in chosen steps that fall before or after the expected end of a move.
 * Tests that are not about the first pose clear the list once it is taken. The fade test builds
 * its own objects, because it needs sprites and a rectangle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "ui/windows/UiAnimation.h"
#include "engine/media/Rendering.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::UI::UiAnimation;
using GameCore::UI::UiAnimationStateChangeSettings;
using Lines = std::vector<std::string>;

const Vector3 kShown{0, 0, 0};
const Vector3 kHidden{0, -500, 0};

class UiAnimationTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    Lines events;

    /// A panel under an active root, so that deactivating the panel leaves its parent up.
    UiAnimation* MakePanel(std::vector<GameState> states, bool stateDriven = true) {
        // The component is added to an active object and gets its settings afterwards. That works
        // because the first pose is taken later, in the first world step or in an explicit Init()
        // or ShowNow().
        GameObject* root = GameObject::Create("Root");
        GameObject* panel = GameObject::Create("Panel", root->transform());
        auto* animation = panel->AddComponent<UiAnimation>();
        animation->ShowPos = kShown;
        animation->HidePos = kHidden;
        animation->ShowGameStates = std::move(states);
        animation->UseGameStateToShowHide = stateDriven;
        Record(animation);
        return animation;
    }

    // "will hide" and "hide" are separate events: the first comes with the request, the second
    // when the move starts, so an OutDelay falls between them.
    void Record(UiAnimation* animation) {
        animation->OnShow.AddListener([this] { events.push_back("show"); });
        animation->OnShowEnd.AddListener([this] { events.push_back("shown"); });
        animation->OnWillHide.AddListener([this] { events.push_back("will hide"); });
        animation->OnHide.AddListener([this] { events.push_back("hide"); });
        animation->OnHideEnd.AddListener([this] { events.push_back("hidden"); });
    }

    static void SetState(GameState state, GameCore::StateArgs args = {}) {
        GameController::Instance().SetGameState(state, args);
    }

    // Needs the exact shown position, so a panel still on its way counts as not up.
    static bool IsUp(UiAnimation* panel) {
        return panel->gameObject()->activeSelf() && panel->LocalPosition() == kShown;
    }
};

TEST_F(UiAnimationTest, PanelIsVisibleExactlyInItsStates) {
    // The state is set before the panel exists, so the panel has to read the current state and
    // cannot wait for a change.
    SetState(GameState::BUILD);
    UiAnimation* panel = MakePanel({GameState::BUILD, GameState::GAMEPLAY});
    world.Step();
    // The first pose is taken at once, without animation.
    EXPECT_TRUE(IsUp(panel));

    struct Case {
        GameState state;
        bool visible;
    };
    // The order matters: DEBUG_PANEL comes once after a hidden pose and once after a shown one,
    // and must keep each of them.
    const Case cases[] = {
        {GameState::GAMEPLAY, true},    {GameState::GAME_OVER, false},
        {GameState::DEBUG_PANEL, false},  // a popup state leaves the pose alone
        {GameState::BUILD, true},       {GameState::DEBUG_PANEL, true},
        {GameState::LOADING, false},    {GameState::GAMEPLAY, true},
    };
    for (const Case& c : cases) {
        SetState(c.state);
        // 0.6 s is enough for a move of default length to end.
        world.StepSeconds(0.6);
        EXPECT_EQ(IsUp(panel), c.visible) << GameCore::GameStateName(c.state);
        EXPECT_EQ(panel->IsShowed(), c.visible) << GameCore::GameStateName(c.state);
    }
}

TEST_F(UiAnimationTest, NeverShownPanelAnnouncesNoHideAndStartsHidden) {
    SetState(GameState::BUILD);
    UiAnimation* panel = MakePanel({GameState::GAME_OVER});
    world.Step();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(panel->LocalPosition(), kHidden);
    SetState(GameState::GAME_OVER);
    world.StepSeconds(0.6);
    // The list was not cleared, so it also proves that taking the hidden first pose raised no
    // event.
    EXPECT_EQ(events, (Lines{"show", "shown"}));
    EXPECT_TRUE(IsUp(panel));
}

TEST_F(UiAnimationTest, InterruptedMoveNeverRaisesItsEnd) {
    UiAnimation* panel = MakePanel({}, false);
    // Takes the first pose without a world step; the clear below drops whatever that raised.
    panel->Init();
    events.clear();

    panel->Show();
    world.StepSeconds(0.2);
    panel->Hide();  // interrupts the show
    world.StepSeconds(0.2);
    panel->Show();  // interrupts the hide
    world.StepSeconds(1.0);

    // The first show is cut off at 0.2 s and the hide 0.2 s later, so neither "shown" follows the
    // first "show" nor "hidden" the "hide". Only the last move, with a full second to run, reaches
    // its end.
    EXPECT_EQ(events, (Lines{"show", "will hide", "hide", "show", "shown"}));
    EXPECT_TRUE(IsUp(panel));
    EXPECT_FALSE(panel->IsAnimating());
}

TEST_F(UiAnimationTest, MovesOnUnscaledTimeWithTheStateMultiplier) {
    SetState(GameState::BUILD);
    UiAnimation* panel = MakePanel({GameState::GAMEPLAY});
    panel->ShowDuration = 0.8f;
    world.Step();
    events.clear();
    // Stops scaled time. A move that still ends must be running on unscaled time.
    Engine::Time::SetTimeScale(0);

    // The multiplier travels with the state change and gives 0.8 * 0.5 = 0.4 s: still moving at
    // 0.3 s, finished at 0.3 + 0.15 = 0.45 s.
    SetState(GameState::GAMEPLAY, {UiAnimationStateChangeSettings(0.5f)});
    world.StepSeconds(0.3);
    EXPECT_EQ(events, (Lines{"show"}));
    world.StepSeconds(0.15);  // 0.8 s halved
    EXPECT_EQ(events, (Lines{"show", "shown"}));

    // A multiplier of 0 moves at once: both events in the call.
    events.clear();
    SetState(GameState::GAME_OVER, {UiAnimationStateChangeSettings(0)});
    EXPECT_EQ(events, (Lines{"will hide", "hide", "hidden"}));
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(UiAnimationTest, HideStartsAfterOutDelayAndShowStartsAtTheRequest) {
    UiAnimation* panel = MakePanel({}, false);
    panel->Delay = 0.5f;
    panel->OutDelay = 0.5f;
    panel->Init();
    events.clear();

    panel->Show();
    // Checked before any step: although Delay is 0.5 s, "show" is raised by the call itself.
    EXPECT_EQ(events, (Lines{"show"}));
    world.StepSeconds(1.1);
    EXPECT_EQ(events, (Lines{"show", "shown"}));

    events.clear();
    panel->Hide();
    // At 0.3 s the 0.5 s OutDelay is still running. At 0.3 + 0.4 = 0.7 s the move has begun but
    // not ended, so "hidden" is still missing.
    world.StepSeconds(0.3);
    EXPECT_EQ(events, (Lines{"will hide"}));
    world.StepSeconds(0.4);
    EXPECT_EQ(events, (Lines{"will hide", "hide"}));
}

TEST_F(UiAnimationTest, PanelDeactivatedFromOutsideShowsAgain) {
    UiAnimation* panel = MakePanel({}, false);
    panel->ShowNow();
    // Deactivated behind the animation's back, after it was shown. If the panel went on believing
    // it was up, the later Show() would do nothing.
    panel->gameObject()->SetActive(false);
    panel->Hide();  // nothing to animate on an inactive object
    events.clear();

    panel->Show();
    world.StepSeconds(0.6);
    EXPECT_EQ(events, (Lines{"show", "shown"}));
    EXPECT_TRUE(IsUp(panel));
}

TEST_F(UiAnimationTest, ASpriteGroupFadesThroughItsOwnMaterialAndAnInterfacePanelThroughItsCanvasGroup) {
    SetState(GameState::BUILD);
    GameObject* group = GameObject::Create("SpriteGroup");
    // Kept inactive while it is put together, so the sprites and all settings are in place when
    // the animation wakes.
    group->SetActive(false);
    auto* lit = GameObject::Create("Lit", group->transform())->AddComponent<Engine::SpriteRenderer>();
    GameObject* off = GameObject::Create("Off", group->transform());
    auto* unlit = off->AddComponent<Engine::SpriteRenderer>();
    // Switched off before the group wakes, which is what keeps this sprite out of the shared
    // material.
    off->SetActive(false);
    auto* animation = group->AddComponent<UiAnimation>();
    animation->ShowPos = kShown;
    // Both poses are the same point, so the fade is the one visible difference between shown and
    // hidden.
    animation->HidePos = kShown;
    animation->ShowGameStates = {GameState::BUILD};
    animation->fadeInOut = true;
    group->SetActive(true);
    world.Step();
    ASSERT_NE(lit->sharedMaterial(), nullptr) << "active sprites share the panel's material";
    EXPECT_EQ(lit->sharedMaterial()->name(), "Sprites/Default");
    EXPECT_EQ(unlit->sharedMaterial(), nullptr) << "an inactive sprite keeps its own";
    EXPECT_EQ(group->GetComponent<Engine::CanvasGroup>(), nullptr) << "no canvas group on a sprite group";
    EXPECT_FLOAT_EQ(lit->drawnColor().a, 1);

    SetState(GameState::GAME_OVER);
    world.StepSeconds(0.6);
    // Checked on the material and on the drawn colour: the fade is written to the shared material
    // and has to reach the sprite through it.
    EXPECT_FLOAT_EQ(lit->sharedMaterial()->GetColor("_Color").a, 0);
    EXPECT_FLOAT_EQ(lit->drawnColor().a, 0);
    SetState(GameState::BUILD);
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(lit->drawnColor().a, 1);

    // A panel with a rectangle fades through a canvas group instead, sprites or not.
    GameObject* rectPanel = GameObject::Create("RectPanel");
    rectPanel->SetActive(false);
    // The rectangle decides the way of fading; the sprite below is there to show that it does not
    // change the choice.
    rectPanel->AddComponent<Engine::RectTransform>();
    auto* inside = GameObject::Create("Sprite", rectPanel->transform())->AddComponent<Engine::SpriteRenderer>();
    auto* rectAnimation = rectPanel->AddComponent<UiAnimation>();
    rectAnimation->ShowGameStates = {GameState::BUILD};
    rectAnimation->fadeInOut = true;
    rectPanel->SetActive(true);
    world.Step();
    EXPECT_EQ(inside->sharedMaterial(), nullptr);
    SetState(GameState::GAME_OVER);
    world.StepSeconds(0.6);
    ASSERT_NE(rectPanel->GetComponent<Engine::CanvasGroup>(), nullptr);
    EXPECT_FLOAT_EQ(rectPanel->GetComponent<Engine::CanvasGroup>()->alpha, 0);
}

}  // namespace
