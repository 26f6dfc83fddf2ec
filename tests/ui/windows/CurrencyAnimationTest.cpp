// The currency reward animation: how many coins fly for an amount, coins that
// converge on the top bar's label and complete, and the label's count.

#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "engine/media/Media.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "game_framework/toolbox/Currency.h"
#include "ui/windows/CurrencyAnimation.h"
#include "ui/windows/Window.h"

namespace {

using GameCore::Currency::CurrencyLabel;
using GameCore::Currency::CurrencyNode;
using GameCore::UI::CurrencyAnimator;
using GamePlay::GameUI::CurrencyAnimation;

// Up to and including the gap the amount is used as it is, so 80 with a multiplier of 0.5 stays
// 80. Above the gap the whole amount is scaled, not just the excess: 200 x 0.5 = 100. Negative
// amounts and negative products give 0.
TEST(CurrencyAnimationCount, AmountsAboveTheGapAreScaledByTheMultiplier) {
    struct Case {
        int amount, gap;
        float multiplier;
        int particles;
    };
    const Case cases[] = {{80, 80, 1, 80},   {81, 80, 1, 81},   {200, 80, 0.5f, 100}, {200, 80, 0.25f, 50},
                          {80, 80, 0.5f, 80}, {0, 80, 1, 0},     {-5, 80, 1, 0},       {1000, 80, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyAnimation::ParticleCount(c.amount, c.gap, c.multiplier), c.particles)
            << c.amount << " with gap " << c.gap << " and multiplier " << c.multiplier;
}

// Builds by hand the parts a reward animation needs: two currencies, the coin effect registered
// with the windows manager, and a top bar with one label for each currency. The tests then call
// CurrencyAnimator::Play and watch the effect and the labels.
class CurrencyAnimationTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    CurrencyNode* coins = nullptr;
    CurrencyNode* gems = nullptr;
    CurrencyAnimation* animation = nullptr;
    CurrencyLabel* coinsLabel = nullptr;
    CurrencyLabel* gemsLabel = nullptr;

    void SetUp() override {
        coins = Engine::ScriptableObject::CreateInstance<CurrencyNode>();
        coins->id = "coins";
        gems = Engine::ScriptableObject::CreateInstance<CurrencyNode>();
        gems->id = "gems";
        auto* effect = Engine::GameObject::Create("CoinsAnimation");
        auto* particles = effect->AddComponent<Engine::ParticleSystem>();
        // The system neither starts nor emits by itself, so the particles counted in the tests
        // come from Play alone. A lifetime of one second sets the times at which the tests look.
        particles->playOnAwake = false;
        particles->emissionEnabled = false;
        particles->startLifetime = 1;
        animation = effect->AddComponent<CurrencyAnimation>();
        animation->particlesPosCurve = Engine::AnimationCurve::Linear(0, 0.1f, 1, 1);
        auto* manager = Engine::GameObject::Create("WindowsManager")->AddComponent<GameCore::UI::WindowsManager>();
        // Play is not given an effect, so it has to be reachable through the manager.
        manager->generic.coinsAnimation = animation;
        auto* bar = Engine::GameObject::Create("TopBar");
        bar->transform()->SetPosition(Engine::Vector3(0, 10, 0));
        bar->AddComponent<UI::TopBarView::TopBarView>();
        // The labels stand at different places, -3 and 3, so coins sent to the wrong currency's
        // label would be noticed.
        coinsLabel = MakeLabel(bar, coins, Engine::Vector3(-3, 10, 0));
        gemsLabel = MakeLabel(bar, gems, Engine::Vector3(3, 10, 0));
    }

    static CurrencyLabel* MakeLabel(Engine::GameObject* bar, CurrencyNode* node, Engine::Vector3 at) {
        auto* object = Engine::GameObject::Create(node->id, bar->transform());
        // The object is inactive until its text child, currency and format are in place, so the
        // label is complete when it wakes. The format "{0}" makes it show the bare number.
        object->SetActive(false);
        object->transform()->SetPosition(at);
        Engine::GameObject::Create("Text", object->transform())->AddComponent<Engine::Label>();
        auto* label = object->AddComponent<CurrencyLabel>();
        label->currencyNode = node;
        label->overrideFormat = "{0}";
        object->SetActive(true);
        return label;
    }
};

TEST_F(CurrencyAnimationTest, CoinsFlyToTheLabelOfTheirCurrencyAndComplete) {
    int completed = 0;
    animation->OnCompleted = [&completed] { ++completed; };
    // The last two arguments are the amount to count from and the amount added, so 25 coins fly,
    // not 40. The start has a z of 4 to show that the effect drops it.
    CurrencyAnimator::Play(gems, Engine::Vector3(0, -5, 4), 40, 25);
    EXPECT_EQ(animation->Target(), gemsLabel->transform()->position());
    EXPECT_EQ(animation->Particles()->particleCount(), 25);
    EXPECT_FLOAT_EQ(animation->transform()->localPosition().z, 0) << "the effect sits on the canvas plane";
    world.StepSeconds(0.5);
    for (const auto& particle : animation->Particles()->GetParticles())
        EXPECT_LT((particle.position - gemsLabel->transform()->position()).Magnitude(), 1) << "converging on the label";
    // This brings the total to 1.1 seconds, just past the lifetime of 1.
    world.StepSeconds(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(animation->IsPlaying());
}

TEST_F(CurrencyAnimationTest, AnAmountOfZeroEmitsNothingAndCompletesOnTheNextFrame) {
    int completed = 0;
    animation->OnCompleted = [&completed] { ++completed; };
    CurrencyAnimator::Play(coins, 100, 0);
    EXPECT_EQ(animation->Particles()->particleCount(), 0);
    // Completion is not reported from inside Play, so a caller can rely on Play returning first
    // even when there is nothing to animate.
    EXPECT_EQ(completed, 0);
    world.Step();
    EXPECT_EQ(completed, 1);
}

TEST_F(CurrencyAnimationTest, TheLabelCountsFromTheGivenAmountAndASecondPlayRestartsIt) {
    CurrencyAnimator::Play(coins, 100, 50);
    world.StepSeconds(0.5);
    EXPECT_EQ(coinsLabel->Text()->text(), "100");
    // Comes while the first count is still waiting at 100. If that count were not dropped, it
    // would go on towards 150 and fight over the label with the second one, which runs from 300 to
    // 320.
    CurrencyAnimator::Play(coins, 300, 20);
    world.StepSeconds(0.5);
    EXPECT_EQ(coinsLabel->Text()->text(), "300") << "the second call's values";
    world.StepSeconds(1.6);
    EXPECT_EQ(coinsLabel->Text()->text(), "320");
    EXPECT_EQ(gemsLabel->Text()->text(), std::to_string(gems->Value())) << "the other currency's label is untouched";
}

TEST_F(CurrencyAnimationTest, ACurrencyWithoutALabelShowsNothingAndDoesNotFail) {
    auto* other = Engine::ScriptableObject::CreateInstance<CurrencyNode>();
    other->id = "tickets";
    // The node is valid, but no label in the bar shows it, so there is no target to fly to and the
    // effect must not start. A null currency ends the same way.
    CurrencyAnimator::Play(other, 10, 5);
    EXPECT_FALSE(animation->IsPlaying());
    CurrencyAnimator::Play(nullptr, 10, 5);
    EXPECT_FALSE(animation->IsPlaying());
}

}  // namespace
