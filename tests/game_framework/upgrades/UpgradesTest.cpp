/*
 * Tests upgrades from the stored level up to the card the player taps. A node turns its level into
 * a value and a price, a purchase spends coins or follows a watched video, and the card shows
 * which of the two is on offer. The fixture registers scripted videos and remote values, so a test
 * can choose how each video ends and what the remote side returns. The engine node and the coins
 * come from the project's own assets, and the expected amounts depend on them.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "game_framework/upgrades/Upgrades.h"

namespace {

using namespace GameCore::Upgrades;
using GameCore::Ads::RemoteValues;
using GameCore::Ads::RewardedVideos;
using GameCore::Ads::ScriptedRemoteValues;
using GameCore::Ads::ScriptedRewardedVideos;
using GameCore::Currency::CurrencyController;
using GameCore::Currency::CurrencyNode;
using Engine::PlayerPrefs;

class UpgradesTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    ScriptedRewardedVideos videos;
    ScriptedRemoteValues remote;

    void SetUp() override {
        RewardedVideos::Register(&videos);
        RemoteValues::Register(&remote);
    }
    // The registered pointers lead to members of this fixture, so they are withdrawn before those
    // members are destroyed.
    void TearDown() override {
        RewardedVideos::Register(nullptr);
        RemoteValues::Register(nullptr);
    }

    // Looked up on each call, so it is still right after a restart. The name does not clash with
    // Engine:: in this class, because lookup before :: ignores functions.
    static UpgradeNode* Engine() { return UpgradesController::Instance()->engine.Get(); }
    static CurrencyNode* Coins() { return CurrencyController::Instance()->mainCurrency.Get(); }

    // Builds a node that the controller does not hold. It has its own id and uses the main
    // currency; tests fill in the curves they need.
    static UpgradeNode* MakeNode(const std::string& id) {
        auto* node = Engine::ScriptableObject::CreateInstance<UpgradeNode>();
        node->id = id;
        node->priceCurrency = Coins();
        return node;
    }

    struct Card {
        UpgradeButton* button;
        Engine::CanvasGroup* group;
        Engine::Label* price;
        Engine::GameObject* badge;
    };

    // The object is inactive while the button gets its node, label and badge, so activation is the
    // first moment the button runs, and by then everything is assigned.
    Card MakeCard(UpgradeNode* node) {
        auto* object = Engine::GameObject::Create("Card");
        auto* group = object->AddComponent<Engine::CanvasGroup>();
        auto* price = Engine::GameObject::Create("Price", object->transform())->AddComponent<Engine::Label>();
        auto* badge = Engine::GameObject::Create("Video", object->transform());
        object->SetActive(false);
        auto* button = object->AddComponent<UpgradeButton>();
        button->upgradeNode = node;
        button->upgradePrice = price;
        button->adContainer = badge;
        object->SetActive(true);
        return {button, group, price, badge};
    }

    // Calls the handler directly, without going through the canvas. A greyed group therefore does
    // not stop the click, and the button itself has to refuse it.
    static void Click(UpgradeButton* button) {
        Engine::PointerEventData data;
        button->OnPointerClick(data);
    }
};

TEST_F(UpgradesTest, TheControllerHoldsThreeUpgradesFromItsTemplate) {
    UpgradesController* controller = UpgradesController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->slingshot && controller->engine && controller->bonus);
    EXPECT_EQ(controller->engine->id, "engine");
    EXPECT_EQ(controller->engine->videoAdType, GameCore::Ads::VideoAdType::Upgrade2);
    EXPECT_EQ(controller->engine->priceCurrency.Get(), Coins());
}

TEST_F(UpgradesTest, AFreshUpgradeIsAtLevelOneAndItsPriceIsTruncated) {
    UpgradeNode* node = MakeNode("fresh");
    node->priceCurve = Engine::AnimationCurve::Constant(0, 10, 99.9f);
    EXPECT_EQ(node->Level(), 1);
    // 99.9 is cut to 99, not rounded to 100.
    EXPECT_EQ(node->Price(), 99);
    // Reading the level or price must not write a save entry.
    EXPECT_FALSE(PlayerPrefs::HasKey("upgrade_fresh_level"));
}

TEST_F(UpgradesTest, TheClampedLevelFollowsOffsetAndMaximum) {
    struct Case {
        int level, maxLevel, offset, clamped;
    };
    // The offset is added first, then the sum is held between 1 and the maximum: 4 + 2 = 6 becomes
    // 5, and -5 + 2 = -3 becomes 1. A maximum of -1 switches off both bounds, so 20 + 3 stays 23
    // and -4 stays -4.
    const Case cases[] = {{4, 5, 2, 5}, {0, 5, 2, 2}, {-5, 5, 2, 1}, {1, 5, 0, 1}, {20, -1, 3, 23}, {-4, -1, 0, -4}};
    UpgradeNode* node = MakeNode("clamp");
    // This curve returns its own input between -10 and 30, so Value() shows which level was used
    // to read it.
    node->valueCurve = Engine::AnimationCurve::Linear(-10, -10, 30, 30);
    for (const Case& c : cases) {
        node->MaxLevel = c.maxLevel;
        node->LevelOffset = c.offset;
        node->SetLevel(c.level);
        EXPECT_EQ(node->ClampedLevel(), c.clamped) << "level " << c.level << " max " << c.maxLevel;
        EXPECT_FLOAT_EQ(node->Value(), static_cast<float>(c.clamped));
    }
}

TEST_F(UpgradesTest, TheRemoteMultiplierIsAskedUntilPositiveThenKept) {
    UpgradeNode* node = MakeNode("boost");
    node->valueCurve = Engine::AnimationCurve::Constant(0, 10, 2);
    node->valueMultiplierRemoteKey = "engine_multiplier";
    EXPECT_FLOAT_EQ(node->ValueMultiplier(), 1) << "absent key";
    // Zero and unreadable text count as 1 and are not kept, so the next call asks again.
    remote.values["engine_multiplier"] = "0";
    EXPECT_FLOAT_EQ(node->ValueMultiplier(), 1);
    remote.values["engine_multiplier"] = "not a number";
    EXPECT_FLOAT_EQ(node->ValueMultiplier(), 1);
    remote.values["engine_multiplier"] = "1.5";
    // 2 * 1.5 = 3. This call also stores the multiplier, which is why the later 4 has no effect.
    EXPECT_FLOAT_EQ(node->Value(), 3);
    remote.values["engine_multiplier"] = "4";
    EXPECT_FLOAT_EQ(node->ValueMultiplier(), 1.5f) << "a positive value is read once";
}

TEST_F(UpgradesTest, BuyingSpendsThePriceOfTheCurrentLevelAndTooLittleCurrencyBuysNothing) {
    UpgradeNode* node = Engine();
    int changes = 0;
    node->LevelChanged.Add([&changes] { ++changes; });
    // Later numbers build on these two: 100 - 50 leaves 50 coins, too few for the next price of
    // 100.
    ASSERT_EQ(Coins()->Value(), 100);
    ASSERT_EQ(node->Price(), 50);
    EXPECT_TRUE(node->BuyLevel());
    EXPECT_EQ(node->Level(), 2);
    EXPECT_EQ(Coins()->Value(), 50);
    ASSERT_EQ(node->Price(), 100);
    EXPECT_FALSE(node->CanAfford());
    EXPECT_FALSE(node->BuyLevel());
    EXPECT_EQ(node->Level(), 2);
    EXPECT_EQ(Coins()->Value(), 50);
    // The refused purchase raises no event, so the count stays at the one real change.
    EXPECT_EQ(changes, 1);
}

TEST_F(UpgradesTest, TheLevelSurvivesARestartUnderItsKey) {
    Engine()->BuyLevelForFree();
    Engine()->BuyLevelForFree();
    EXPECT_EQ(PlayerPrefs::GetInt("upgrade_engine_level"), 3);
    world.Step();
    world.Restart();
    // Two free levels on top of level 1 make 3. The node is fetched again after the restart
    // instead of using an old pointer.
    EXPECT_EQ(Engine()->Level(), 3);
    // The other upgrade is still at its first level, which shows that levels are saved per id.
    EXPECT_EQ(Upgrades::GetLevel("slingshot"), 1);
}

TEST_F(UpgradesTest, ACardThePlayerCannotAffordWithoutAVideoIsGreyedAndShowsThePrice) {
    // 100 - 90 leaves 10 coins against a price of 50, and with no video available there is no way
    // left to buy.
    Coins()->Add(-90);
    videos.available = false;
    Card card = MakeCard(Engine());
    EXPECT_FALSE(card.group->interactable);
    EXPECT_FALSE(card.badge->activeSelf());
    EXPECT_EQ(card.price->text(), "50");
    Click(card.button);
    // Gives a wrongly requested video time to report before the level is checked.
    world.Step(3);
    EXPECT_EQ(Engine()->Level(), 1);
    EXPECT_TRUE(videos.shown.empty());
}

TEST_F(UpgradesTest, AnAffordableCardBuysWithCurrencyAndRedraws) {
    Card card = MakeCard(Engine());
    EXPECT_TRUE(card.group->interactable);
    Click(card.button);
    EXPECT_EQ(Engine()->Level(), 2);
    EXPECT_EQ(Coins()->Value(), 50);
    EXPECT_EQ(card.price->text(), "get") << "the video badge takes over once the price is out of reach";
    EXPECT_TRUE(card.badge->activeSelf());
    EXPECT_TRUE(videos.shown.empty());
}

TEST_F(UpgradesTest, AWatchedVideoAddsOneLevelWithoutSpendingAndADoubleTapAsksOnce) {
    Coins()->Add(-90);
    Card card = MakeCard(Engine());
    // A card for a different upgrade shows that the wait for a video is shared by the buttons, not
    // kept per card.
    Card other = MakeCard(UpgradesController::Instance()->bonus.Get());
    ASSERT_TRUE(card.badge->activeSelf());
    std::vector<UpgradeNode*> reported;
    // The event outlives this test and the lambda refers to a local vector. The handler is keyed
    // with this so that it can be removed at the end.
    UpgradeButton::BoughtByVideo().Add(Engine::Delegate<void(UpgradeNode*)>::Keyed(
        this, nullptr, [&reported](UpgradeNode* node) { reported.push_back(node); }));

    Click(card.button);
    Click(card.button);
    Click(other.button);
    EXPECT_EQ(videos.shown.size(), 1u) << "clicks wait for the pending video";
    EXPECT_FALSE(UpgradeButton::Interactable());
    EXPECT_EQ(Engine()->Level(), 1) << "nothing is bought before the video reports";

    // The video's result arrives while the world is stepped, not during the click.
    world.Step(2);
    EXPECT_EQ(Engine()->Level(), 2);
    EXPECT_EQ(Coins()->Value(), 10);
    EXPECT_EQ(reported, std::vector<UpgradeNode*>{Engine()});
    EXPECT_TRUE(UpgradeButton::Interactable());
    UpgradeButton::BoughtByVideo().RemoveTarget(this);
}

TEST_F(UpgradesTest, AFailedVideoBuysNothingAndFreesTheButtons) {
    Coins()->Add(-90);
    // The script holds one outcome; once it is used up, videos succeed again.
    videos.script = {ScriptedRewardedVideos::Outcome::Failure};
    Card card = MakeCard(Engine());
    Click(card.button);
    world.Step(2);
    EXPECT_EQ(Engine()->Level(), 1);
    EXPECT_EQ(Coins()->Value(), 10);
    EXPECT_TRUE(UpgradeButton::Interactable());
    Click(card.button);
    world.Step(2);
    EXPECT_EQ(Engine()->Level(), 2) << "the next video (default success) is taken";
}

TEST_F(UpgradesTest, AVideoThatNeverAnswersDoesNotLockTheCardsOnceItsButtonIsGone) {
    Coins()->Add(-90);
    // With no answer, no callback can ever end the wait, so it has to end with the button that
    // asked.
    videos.script = {ScriptedRewardedVideos::Outcome::NoAnswer};
    Card card = MakeCard(Engine());
    Click(card.button);
    EXPECT_FALSE(UpgradeButton::Interactable());
    Engine::Object::Destroy(card.button->gameObject());
    // Lets the destruction take effect before the next card is made.
    world.Step();
    Card next = MakeCard(Engine());
    EXPECT_TRUE(UpgradeButton::Interactable());
    Click(next.button);
    world.Step(2);
    EXPECT_EQ(Engine()->Level(), 2);
}

}  // namespace
