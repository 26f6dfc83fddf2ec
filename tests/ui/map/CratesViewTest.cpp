/*
 * Checks the window that lists what a crate held and waits for the player to confirm. The fixture
 * loads a scene with two reward slots; ShowConfirmation fills them and stores a continuation, and
 * Confirm runs it and starts the counting on the top bar. The window is purely a display: it sums
 * rewards by currency for the animation but leaves the balances alone. Tests read the slots'
 * labels, the view's totals and the labels of a top bar built by hand.
 */
#include <gtest/gtest.h>

#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "game_framework/toolbox/Currency.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "ui/map/CratesView.h"
#include "ui/windows/CurrencyAnimation.h"

namespace {

using Scenes::Flarnow::Scripts::Crates::Reward;
using View = UI::CratesView::CratesView;
using UI::CratesView::CratesViewRewardItem;

/// A scene with the reward window: two slots, each with a text and an additional
/// text inside their own holders.
void WriteView(const Engine::TestWorld& world) {
    // Each label sits in a holder of its own because the slot hides the holder when a text is
    // empty. The paths are full paths from the scene root and have to follow the slot names.
    std::string slots;
    for (int i = 0; i < 2; ++i) {
        std::string path = "Rewards/Slot" + std::to_string(i);
        slots += std::string(i ? ", " : "") + R"({"name": "Slot)" + std::to_string(i) + R"(",
            "components": [{"type": "UI.CratesView.CratesViewRewardItem", "fields": {
                "text": {"ref": ")" + path + R"(/TextHolder/Text", "component": "Engine.Label"},
                "additionalText": {"ref": ")" + path + R"(/InfoHolder/Info", "component": "Engine.Label"}}}],
            "children": [{"name": "TextHolder", "children": [{"name": "Text", "components": [{"type": "Engine.Label"}]}]},
                         {"name": "InfoHolder", "children": [{"name": "Info", "components": [{"type": "Engine.Label"}]}]}]})";
    }
    world.WriteAsset("Scenes/Rewards.json", R"({"objects": [{"name": "Rewards",
        "components": [{"type": "GameCore.UI.UiAnimation"}, {"type": "UI.CratesView.CratesView"}],
        "children": [)" + slots + "]}]}");
    world.WriteAsset("Resources/Parts/Wing.json",
                     R"({"type": "Scenes.Flarnow.Scripts.Parts.PartTemplateSO", "name": "Wing", "fields": {}})");
    world.WriteAsset("Resources/Currency/Coins.json",
                     R"({"type": "GameCore.Currency.CurrencyNode", "name": "Coins", "fields": {"id": "coins"}})");
}

class CratesViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteView(world);
        Engine::SceneManager::LoadScene("Rewards");
        world.Step(2);
        view = Engine::UiDriver::Find("Rewards")->GetComponent<View>();
        ASSERT_NE(view, nullptr);
    }
    Reward PartReward() {
        Reward reward;
        reward.part = Engine::Resources::Load<Scenes::Flarnow::Scripts::Parts::PartTemplateSO>("Parts/Wing");
        return reward;
    }
    Reward CoinReward(int amount) {
        Reward reward;
        reward.currencyNode = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
        reward.currencyAmount = amount;
        return reward;
    }
    CratesViewRewardItem* Slot(int i) {
        return Engine::UiDriver::Find("Rewards/Slot" + std::to_string(i))->GetComponent<CratesViewRewardItem>();
    }

    Engine::TestWorld world;
    View* view = nullptr;
};

TEST_F(CratesViewTest, APartAndACoinRewardFillTwoSlots) {
    view->ShowConfirmation({PartReward(), CoinReward(250)}, [] {});
    ASSERT_EQ(view->RewardsList().size(), 2u);
    // A part puts its name in the additional text, while a currency reward puts its amount in the
    // main text and leaves the additional one empty.
    EXPECT_EQ(Slot(0)->additionalText->text(), "Wing");
    EXPECT_EQ(Slot(1)->text->text(), "250");
    EXPECT_FALSE(Engine::UiDriver::Find("Rewards/Slot1/InfoHolder")->activeSelf()) << "an empty text hides its holder";
    EXPECT_TRUE(Engine::UiDriver::Find("Rewards/Slot0/InfoHolder")->activeSelf());
    EXPECT_EQ(view->TotalCoinsReward(), 250);
    EXPECT_TRUE(view->CanClose());
}

TEST_F(CratesViewTest, RewardsBeyondTheSlotsAreNotShown) {
    view->ShowConfirmation({CoinReward(1), CoinReward(2), CoinReward(3)}, [] {});
    EXPECT_EQ(view->RewardsList().size(), 2u);
    // The total covers the rewards that got a slot: 1 + 2 = 3. The third reward is neither listed
    // nor counted, so the total is not 6.
    EXPECT_EQ(view->TotalCoinsReward(), 3);
}

TEST_F(CratesViewTest, TwoConfirmTapsRunTheContinuationOnce) {
    int confirmed = 0;
    view->ShowConfirmation({PartReward()}, [&] { ++confirmed; });
    view->Confirm();
    // The first confirm uses up the continuation and makes the window unclosable, so a quick
    // second tap finds nothing left to run.
    view->Confirm();
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(view->CanClose());
}

TEST_F(CratesViewTest, TheViewCreditsNothing) {
    auto* coins = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
    int before = coins->Value();
    view->ShowConfirmation({CoinReward(250)}, [] {});
    view->Confirm();
    // The crate opening credits the coins, so a credit here as well would pay the reward twice.
    EXPECT_EQ(coins->Value(), before);
}

TEST_F(CratesViewTest, EachCurrencyCountsUpOnTheTopBarByItsOwnRewards) {
    world.WriteAsset("Resources/Currency/Gems.json",
                     R"({"type": "GameCore.Currency.CurrencyNode", "name": "Gems", "fields": {"id": "gems"}})");
    auto* coins = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
    auto* gems = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Gems");
    gems->Add(-95);  // 5 gems beside 100 coins
    auto* bar = Engine::GameObject::Create("TopBar");
    bar->AddComponent<UI::TopBarView::TopBarView>();
    auto label = [bar](GameCore::Currency::CurrencyNode* node) {
        auto* object = Engine::GameObject::Create(node->id, bar->transform());
        // The object stays inactive while its currency and format are set, so that the label is
        // enabled with both in place. Its text child is created beforehand for the same reason.
        object->SetActive(false);
        Engine::GameObject::Create("Text", object->transform())->AddComponent<Engine::Label>();
        auto* shown = object->AddComponent<GameCore::Currency::CurrencyLabel>();
        shown->currencyNode = node;
        shown->overrideFormat = "{0}";
        object->SetActive(true);
        return shown->Text();
    };
    Engine::Label* coinsText = label(coins);
    Engine::Label* gemsText = label(gems);
    Reward gemReward;
    gemReward.currencyNode = gems;
    gemReward.currencyAmount = 3;
    view->ShowConfirmation({CoinReward(250), gemReward}, [] {});
    ASSERT_EQ(view->CurrencyRewards().size(), 2u);
    view->Confirm();
    // This is long enough for the counting to finish. Coins go from 100 to 350 and gems from 5 to
    // 8, each by its own reward; using the sum of 253 for both would show 353 and 258. The labels
    // move although the view changes no balance.
    world.StepSeconds(2.5);
    EXPECT_EQ(coinsText->text(), "350") << "the coins from their own balance by their own reward";
    EXPECT_EQ(gemsText->text(), "8") << "the gems by theirs, not by the sum";
}

TEST_F(CratesViewTest, RewardsOfOneCurrencyAreSummedIntoOneCount) {
    view->ShowConfirmation({CoinReward(40), CoinReward(60)}, [] {});
    ASSERT_EQ(view->CurrencyRewards().size(), 1u);
    // 40 + 60 becomes a single entry with an amount of 100, so the top bar counts once per
    // currency and not once per reward. The initCoins value matches the 100 coins the player
    // starts with.
    EXPECT_EQ(view->CurrencyRewards()[0].amount, 100);
    EXPECT_EQ(view->CurrencyRewards()[0].initCoins, 100);
    EXPECT_EQ(view->TotalCoinsReward(), 100);
}

}  // namespace
