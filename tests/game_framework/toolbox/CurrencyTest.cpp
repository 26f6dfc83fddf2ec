/*
 * Checks currency balances and the labels that show them. A balance belongs to an id and is kept
 * in PlayerPrefs under a key containing that id; adding to it notifies the node's listeners, and
 * an enabled label redraws in response. The label fixture extends the currency fixture, so both
 * work on the project's own template, where coins and gems each start at 100. Label animations run
 * on scaled time, so those tests depend on the exact sum of the steps.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/toolbox/Currency.h"

namespace {

using namespace GameCore::Currency;
using Engine::PlayerPrefs;

class CurrencyTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};

    // Looks the node up on every call instead of caching it, so it can also be used after a
    // restart.
    static CurrencyNode* Coins() { return CurrencyController::Instance()->mainCurrency.Get(); }
};

TEST_F(CurrencyTest, TheControllerComesFromItsTemplateWithBothCurrencies) {
    CurrencyController* controller = CurrencyController::Instance();
    ASSERT_NE(controller, nullptr);
    // Fatal, because the lines below dereference both references.
    ASSERT_TRUE(controller->mainCurrency);
    ASSERT_TRUE(controller->secondCurrency);
    EXPECT_EQ(controller->mainCurrency->id, "coins");
    EXPECT_EQ(controller->secondCurrency->id, "gems");
    EXPECT_EQ(CurrencyController::Instance(), controller);
    EXPECT_EQ(controller->gameObject()->scene(), Engine::Runtime::Instance().Scenes().Persistent());
}

TEST_F(CurrencyTest, AFreshStoreHoldsTheInitialBalanceAndAddingZeroWritesNothingButNotifies) {
    CurrencyNode* coins = Coins();
    std::vector<int> seen;
    coins->Changed.Add([&seen](CurrencyNode* node) { seen.push_back(node->Value()); });

    EXPECT_EQ(coins->Value(), 100);
    coins->Add(0);
    EXPECT_EQ(seen, std::vector<int>{100});
    // With no key stored, the 100 read above is the node's initial balance and not a saved one.
    EXPECT_FALSE(PlayerPrefs::HasKey("currency_coins_value"));

    coins->Add(50);
    EXPECT_EQ(seen, (std::vector<int>{100, 150}));
    EXPECT_EQ(PlayerPrefs::GetInt("currency_coins_value"), 150);
    EXPECT_EQ(CurrencyNode::GetValue("gems"), 100) << "balances are per id";
}

TEST_F(CurrencyTest, TheBalanceSurvivesARestart) {
    Coins()->Add(-30);
    world.Step();
    world.Restart();
    // 100 - 30 = 70, read back from the store by the controller that exists after the restart.
    EXPECT_EQ(Coins()->Value(), 70);
    EXPECT_EQ(Coins()->FormattedValue(), "70<sprite=0>");
}

TEST_F(CurrencyTest, AddingSaturatesInsteadOfOverflowing) {
    // 100 + INT_MAX does not fit in an int, so the balance stops at INT_MAX.
    CurrencyNode::Add("coins", INT_MAX);
    EXPECT_EQ(CurrencyNode::GetValue("coins"), INT_MAX);
    // The first of these two is in range, INT_MAX + INT_MIN = -1. The second would go below
    // INT_MIN and is held there.
    CurrencyNode::Add("coins", INT_MIN);
    CurrencyNode::Add("coins", INT_MIN);
    EXPECT_EQ(CurrencyNode::GetValue("coins"), INT_MIN);
}

TEST_F(CurrencyTest, FormatsWithTheNodeFormat) {
    CurrencyNode* gems = CurrencyController::Instance()->secondCurrency.Get();
    // 250 is not the balance, which is 100: the node formats whatever number it is given.
    EXPECT_EQ(gems->GetFormattedString(250), "250<sprite=1>");
}

}  // namespace

namespace {

class CurrencyLabelTest : public CurrencyTest {
protected:
    GameCore::Currency::CurrencyLabel* MakeLabel(const std::string& overrideFormat = "") {
        auto* object = Engine::GameObject::Create("CoinsLabel");
        // Kept inactive while it is assembled, so the label first becomes active with its text
        // child, node and format all in place.
        object->SetActive(false);
        Engine::GameObject::Create("Text", object->transform())->AddComponent<Engine::Label>();
        auto* label = object->AddComponent<CurrencyLabel>();
        label->currencyNode = Coins();
        // An empty format makes the label fall back to the node's own: "100<sprite=0>" against
        // "+100" for "+{0}".
        label->overrideFormat = overrideFormat;
        object->SetActive(true);
        return label;
    }
};

TEST_F(CurrencyLabelTest, ShowsTheBalanceAndRedrawsOnEveryChange) {
    auto* label = MakeLabel();
    auto* plus = MakeLabel("+{0}");
    EXPECT_EQ(label->Text()->text(), "100<sprite=0>");
    EXPECT_EQ(plus->Text()->text(), "+100");
    Coins()->Add(50);
    EXPECT_EQ(label->Text()->text(), "150<sprite=0>");
    EXPECT_EQ(plus->Text()->text(), "+150");
    plus->gameObject()->SetActive(false);
    Coins()->Add(5);
    EXPECT_EQ(plus->Text()->text(), "+150") << "a disabled label no longer listens";
}

TEST_F(CurrencyLabelTest, CountsAfterHoldingTheStartValueForASecondOnScaledTime) {
    auto* label = MakeLabel("{0}");
    label->Animate(100, 150);
    // Still inside the one-second hold, so the start value stands.
    world.StepSeconds(0.9);
    EXPECT_EQ(label->Text()->text(), "100");
    Engine::Time::SetTimeScale(0);
    // On unscaled time this step would carry the animation to 1.9 s, well past the hold.
    world.StepSeconds(1.0);
    EXPECT_EQ(label->Text()->text(), "100") << "the count waits while the game's time stands";
    Engine::Time::SetTimeScale(1);
    // 0.9 + 0.6 = 1.5 s of scaled time, half a second into the count itself.
    world.StepSeconds(0.6);
    int midway = std::stoi(label->Text()->text());
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 150);
    Coins()->Add(1);  // a change redraws the balance; the count overwrites it at its next step
    EXPECT_EQ(label->Text()->text(), "101");
    world.StepSeconds(0.6);
    // At 2.1 s the count has ended on its target of 150, although the balance is 101.
    EXPECT_EQ(label->Text()->text(), "150");

    label->Animate(0, 10);
    world.StepSeconds(0.5);
    label->Animate(20, 30);  // replaces the first count
    // Long enough for the hold and the count of the second animation. Had the first one survived,
    // it could have written its own numbers up to 10 over the label.
    world.StepSeconds(2.2);
    EXPECT_EQ(label->Text()->text(), "30");
}

}  // namespace
