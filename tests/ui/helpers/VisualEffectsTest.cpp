/*
 * Checks the small visual effects of the UI: delayed panels, colour fades, the pulsing dot, tints
 * by game state and sprite sheet animation. Each test builds an object in a fresh TestWorld, sets
 * the effect's fields, starts it by enabling the object, by a call or by a state change, then
 * steps simulated time and reads the image, group or transform. Effects that start on enable are
 * configured while their object is inactive, since otherwise they would start with default values.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Debug.h"
#include <vector>
#include "game_framework/GameController.h"
#include "ui/helpers/VisualEffects.h"

namespace {

using namespace Engine;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::UI::DelayedUIElement;
using GameCore::UI::FadingImage;
using GameCore::UI::GameStateImage;
using GameCore::UI::ImageAnimation;
using UI::RedDot;

class EffectsTest : public ::testing::Test {
protected:
    TestWorld world;
    GameObject* Object(const char* name) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        return go;
    }
};

TEST_F(EffectsTest, DelayedElementBlocksInputUntilItsCurveEnds) {
    GameObject* go = Object("Panel");
    go->SetActive(false);
    auto* group = go->AddComponent<CanvasGroup>();
    auto* delayed = go->AddComponent<DelayedUIElement>();
    // The curve rises to 0.9 in 0.8 seconds, so at 0.5 seconds alpha is about 0.56 and input is
    // still blocked. At 0.85 seconds the curve has ended, and alpha rests on its last value of
    // 0.9, not on 1.
    delayed->animCurve = AnimationCurve::Linear(0, 0, 0.8f, 0.9f);
    delayed->blockInput = true;
    go->SetActive(true);
    EXPECT_FALSE(group->interactable);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    world.StepSeconds(0.5);
    EXPECT_FALSE(group->interactable);
    EXPECT_GT(group->alpha, 0.3f);
    world.StepSeconds(0.35);
    EXPECT_TRUE(group->interactable);
    EXPECT_FLOAT_EQ(group->alpha, 0.9f);
    EXPECT_FALSE(delayed->isAnimating);
}

TEST_F(EffectsTest, ReEnablingAFadingImageRestartsFromItsStartColour) {
    GameObject* go = Object("Glow");
    auto* image = go->AddComponent<Image>();
    go->SetActive(false);
    auto* fade = go->AddComponent<FadingImage>();
    fade->startColor = Color(1, 0, 0, 1);
    fade->endColor = Color(0, 0, 1, 1);
    fade->duration = 1;
    fade->ease = Ease::Linear;
    fade->loopCount = 1;
    go->SetActive(true);
    world.StepSeconds(0.5);
    EXPECT_NEAR(image->color.r, 0.5f, 0.05f);
    // Disabling halfway must end the tween, not pause it: enabling again puts the start colour
    // back at once and runs the full second, so 1.1 seconds later the end colour is reached.
    go->SetActive(false);
    EXPECT_FALSE(fade->tween.IsActive());
    go->SetActive(true);
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
    world.StepSeconds(1.1);
    EXPECT_EQ(image->color, Color(0, 0, 1, 1));
}

TEST_F(EffectsTest, ImageAnimationWithoutColourDoesNothing) {
    GameObject* go = Object("Icon");
    auto* image = go->AddComponent<Image>();
    image->color = Color(0, 1, 0, 1);
    auto* animation = go->AddComponent<ImageAnimation>();
    animation->startColor = Color(1, 0, 0, 1);
    // With useColor left off, Play must not even apply startColor, so the green image stays green.
    // With it on, Play sets the start colour immediately, before any time passes.
    animation->Play();
    EXPECT_FALSE(animation->colorTween.IsActive());
    EXPECT_EQ(image->color, Color(0, 1, 0, 1));
    animation->useColor = true;
    animation->Play();
    EXPECT_TRUE(animation->colorTween.IsActive());
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
    animation->Stop();
    EXPECT_FALSE(animation->colorTween.IsActive());
}

TEST_F(EffectsTest, RedDotPlayedTwiceKeepsOnePulseFromTheRememberedScale) {
    GameObject* go = Object("Badge");
    GameObject* content = Object("Dot");
    content->transform()->SetParent(go->transform(), false);
    content->transform()->SetLocalScale({2, 2, 2});
    auto* dot = go->AddComponent<RedDot>();
    dot->content = content->transform();
    // Awake is called by hand after content is assigned, so that the scale of 2 is there to be
    // remembered as the base of the pulse.
    dot->Awake();
    dot->duration = 0.5f;
    dot->scale = 1.5f;
    dot->Play();
    world.StepSeconds(0.25);
    // This call comes in the middle of the first pulse. It must return to the remembered 2 and
    // replace the running tween; taking the current, larger scale as the base would push the peak
    // above 2 x 1.5 = 3, and a second tween would raise the count.
    dot->Play();
    EXPECT_EQ(content->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    world.StepSeconds(0.5);
    EXPECT_NEAR(content->transform()->localScale().x, 3, 0.05f);
    world.StepSeconds(0.5);
    EXPECT_NEAR(content->transform()->localScale().x, 2, 0.05f) << "back and forth";
    dot->Stop();
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(EffectsTest, GameStateImageTakesTheFirstColourOfTheNewState) {
    GameObject* go = Object("Tint");
    auto* image = go->AddComponent<Image>();
    auto* tint = go->AddComponent<GameStateImage>();
    // BUILD is listed twice on purpose: the search stops at the first match, so red wins over the
    // later blue.
    tint->gameStateColors = {{GameState::BUILD, Color(1, 0, 0, 1)},
                             {GameState::GAMEPLAY, Color(0, 1, 0, 1)},
                             {GameState::BUILD, Color(0, 0, 1, 1)}};
    world.Step();
    GameController::Instance().SetGameState(GameState::BUILD);
    EXPECT_EQ(image->color, Color(1, 0, 0, 1));
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    EXPECT_EQ(image->color, Color(0, 1, 0, 1));
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    EXPECT_EQ(image->color, Color(0, 1, 0, 1)) << "an unlisted state leaves the colour";
}

}  // namespace

namespace {

using namespace Engine;
using GameCore::UI::AnimatedImage;

TEST(AnimatedImageTest, PlaysEightFramesOfAFourByTwoSheetThenStartsOver) {
    TestWorld world;
    GameObject* go = GameObject::Create("Flame");
    go->SetActive(false);
    auto* image = go->AddComponent<Image>();
    auto* sheet = go->AddComponent<AnimatedImage>();
    sheet->sheetSize = {4, 2};
    sheet->speed = 2;
    go->SetActive(true);
    Material* material = sheet->Material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(image->material.Get(), material);
    EXPECT_EQ(material->mainTextureScale, Vector2(0.25f, 0.5f));
    std::vector<Vector2> offsets;
    // At speed 2 a frame lasts 0.5 seconds, so each pass reads one new frame. Frame i sits at
    // column i % 4 and row i / 4, with rows going down as negative y: frame 5 gives (0.25, -0.5).
    // The ninth reading is frame 0 again.
    for (int frame = 0; frame < 9; ++frame) {
        world.StepSeconds(0.5);
        offsets.push_back(material->mainTextureOffset);
    }
    std::vector<Vector2> expected = {{0, 0},     {0.25f, 0},     {0.5f, 0},     {0.75f, 0}, {0, -0.5f},
                                     {0.25f, -0.5f}, {0.5f, -0.5f}, {0.75f, -0.5f}, {0, 0}};
    ASSERT_EQ(offsets.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(offsets[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(offsets[i].y, expected[i].y, 1e-4f) << i;
    }
}

TEST(AnimatedImageTest, AnEmptySheetIsReportedOnceAndLeftAlone) {
    TestWorld world;
    GameObject* go = GameObject::Create("Broken");
    go->SetActive(false);
    go->AddComponent<Image>();
    auto* sheet = go->AddComponent<AnimatedImage>();
    // Zero columns leave no frame to show and no valid texture scale. The single warning must
    // cover both the enabling and the five frames after it, not repeat per frame.
    sheet->sheetSize = {0, 2};
    go->SetActive(true);
    EXPECT_NO_THROW(world.Step(5));
    EXPECT_EQ(world.log().Count(LogType::Warning), 1u);
}

}  // namespace
