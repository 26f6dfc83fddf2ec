// The results screen's reward buttons of the sample level interface: the
// clock wheel stops on the sector under its needle and credits the run's
// reward times that multiplier once, the plain button credits it once, taps
// that come twice or from another button credit nothing more, a failing video
// credits nothing and brings the wheel back, and bad remote settings leave a
// working wheel. The coins fly to the top bar while its label counts up.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/LevelChunks.h"
#include "ui/screens/RewardButtons.h"
#include "ui/windows/CurrencyAnimation.h"
#include "ui/windows/Tutorials.h"
#include "ui/windows/Window.h"

namespace {

using Engine::UiDriver;
using GameCore::Ads::RemoteValues;
using GameCore::Ads::RewardedVideos;
using GameCore::Ads::ScriptedRemoteValues;
using GameCore::Ads::ScriptedRewardedVideos;
using GamePlay::GameUI::ClockRewardArea;
using GamePlay::GameUI::ClockRewardButton;
using GamePlay::GameUI::CurrencyAnimation;
using GamePlay::GameUI::GameOverRewardView;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;
using Outcome = ScriptedRewardedVideos::Outcome;

// The path carries "(Clone)" because lookups go to the instance that OpenResults makes from the
// LevelUI prefab, not to the prefab itself.
const std::string kRewards = "LevelUI(Clone)/Results/Rewards/";
constexpr int kCoins = 4;  // picked up in the run: a reward of 4 x 50

class RewardButtonsTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    UiDriver ui;
    ScriptedRewardedVideos videos;
    ScriptedRemoteValues remote;

    // The registries are handed plain pointers to fixture members, so TearDown has to clear them
    // before those members are destroyed.
    void SetUp() override {
        RewardedVideos::Register(&videos);
        RemoteValues::Register(&remote);
        remote.MarkReady();
    }
    void TearDown() override {
        RewardedVideos::Register(nullptr);
        RemoteValues::Register(nullptr);
        // These counters are static and outlive the fixture, so they are put back to zero to keep
        // one test's run out of the next.
        LevelStatistics::CollectedCoins = 0;
        LevelStatistics::PlayerPlace = 0;
    }

    /// The level interface on the results screen of a run that picked up kCoins coins.
    void OpenResults() {
        // The key is saved before the prefab is instantiated, so the interface finds it already
        // set when it starts.
        GameCore::Utils::UserData::UserDataManager::Instance().Save(
            UI::AssemblyView::AssemblyViewTutorialTrigger::WasBuildTutorialKey, true);
        auto* levelUi = Engine::Resources::Load<Engine::GameObject>("LevelUI");
        // A failed ASSERT returns from this helper only. The calling test goes on, which is why
        // some tests assert again on Clock().
        ASSERT_TRUE(levelUi);
        Engine::Instantiate(levelUi);
        world.Step(2);
        NewRun();
    }

    /// A run ends: its coins counted, nothing credited yet, the results shown.
    void NewRun() {
        // The counters are set after BeginRun, so nothing it does to them can undo the values the
        // test needs.
        LevelStatistics::BeginRun();
        LevelStatistics::CollectedCoins = kCoins;
        LevelStatistics::PlayerPlace = 1;
        // Passing through BUILD makes GAME_OVER a real change of state even when the previous run
        // left the controller there. Tests that call NewRun repeatedly need this to have the
        // results shown anew.
        GameCore::GameController::Instance().SetGameState(GameCore::GameState::BUILD);
        world.StepSeconds(1);
        GameCore::GameController::Instance().SetGameState(GameCore::GameState::GAME_OVER);
        world.StepSeconds(1);
    }

    static int Balance() { return GameCore::Currency::CurrencyController::Instance()->mainCurrency->Value(); }
    // Gives null when the object or its component is absent. NeedleAt and most tests dereference
    // the result directly, so OpenResults must have succeeded first.
    static ClockRewardButton* Clock() {
        auto* object = UiDriver::Find(kRewards + "Clock");
        return object ? object->GetComponent<ClockRewardButton>() : nullptr;
    }
    static Engine::Button* ButtonAt(const std::string& name) {
        auto* object = UiDriver::Find(kRewards + name);
        return object ? object->GetComponent<Engine::Button>() : nullptr;
    }
    static GameOverRewardView* View() { return GameOverRewardView::Instance(); }

    /// Puts the needle at `turn` (a fraction of a turn from the top, clockwise).
    static void NeedleAt(float turn) { Clock()->indicator->SetLocalEulerAngles(Engine::Vector3(0, 0, turn * -360)); }
    /// Collects the reveal once the video answered.
    void CollectReveal() {
        // Three frames give the scripted video time to answer and the reveal time to open. The
        // click follows only after a further 0.6 seconds, and the last step lets its effects
        // settle before the balance is read.
        world.Step(3);
        ASSERT_TRUE(View()->IsOpen()) << "the reveal comes after a watched video";
        world.StepSeconds(0.6);
        View()->Click();
        world.Step();
    }
};

TEST(ClockLayout, SectorsSplitTheTurnBetweenTheBoundsByTheSizeCurve) {
    const auto flat = ClockRewardButton::Layout(5, Engine::AnimationCurve::Constant(0, 1, 1), 0.1f);
    const float starts[] = {0.1f, 0.26f, 0.42f, 0.58f, 0.74f};
    ASSERT_EQ(flat.size(), 5u);
    for (size_t i = 0; i < flat.size(); ++i) {
        EXPECT_NEAR(flat[i].first, starts[i], 1e-5) << "sector " << i;
        EXPECT_NEAR(flat[i].second, 0.16f, 1e-5) << "sector " << i;
    }
    // Growing weights: 1, 2 over (1 - 2 x 0.25).
    const auto growing = ClockRewardButton::Layout(2, Engine::AnimationCurve::Linear(0, 1, 0.5f, 2), 0.25f);
    // The weights 1 and 2 share the remaining 0.5 of the turn as one third and two thirds: the
    // first sector covers 0.25 to about 0.417, the second runs on to 0.75.
    EXPECT_NEAR(growing[0].second, 0.5f / 3, 1e-5);
    EXPECT_NEAR(growing[1].first, 0.25f + 0.5f / 3, 1e-5);
    EXPECT_NEAR(growing[1].second, 1.0f / 3, 1e-5);
    // A curve without a positive weight gives equal sectors, never NaN.
    const auto zero = ClockRewardButton::Layout(4, Engine::AnimationCurve::Constant(0, 1, 0), 0.1f);
    // With all weights zero their sum cannot be divided by, so the 0.8 between the bounds is split
    // evenly: 0.8 / 4 = 0.2.
    for (const auto& sector : zero) EXPECT_NEAR(sector.second, 0.2f, 1e-5);
    EXPECT_TRUE(ClockRewardButton::Layout(0, Engine::AnimationCurve::Constant(0, 1, 1), 0.1f).empty());
}

TEST(ClockLayout, OnlyTheIntegerPartsOfTheMultiplierTextBecomeSectors) {
    struct Case {
        const char* text;
        std::vector<int> multipliers;
    };
    // A part has to be an integer as a whole once the spaces around it are gone, so "1.5" is
    // dropped rather than cut to 1. Signs are accepted, and negative values pass through.
    // 99999999999 does not fit a 32-bit int and is dropped, not clamped.
    const Case cases[] = {{"2,4,5,6,8", {2, 4, 5, 6, 8}}, {"3,x,5", {3, 5}}, {" 7 , 9 ", {7, 9}},
                          {"1.5,2", {2}},                 {"", {}},          {",,", {}},
                          {"10,-3,+4", {10, -3, 4}},      {"99999999999,3", {3}}};
    for (const Case& c : cases) EXPECT_EQ(ClockRewardButton::ParseMultipliers(c.text), c.multipliers) << c.text;
}

TEST_F(RewardButtonsTest, TheWheelStopsOnEachSectorAndCreditsItsMultiplierOnce) {
    OpenResults();
    ClockRewardButton* clock = Clock();
    ASSERT_TRUE(clock);
    ASSERT_EQ(clock->Areas().size(), 5u) << "the default multipliers 2, 4, 5, 6, 8";
    struct Case {
        float needle;  // turn
        int multiplier;
    };
    // The middle of each sector, just after a sector's start, and the free bounds on either side,
    // which take the nearest sector.
    const Case cases[] = {{0.18f, 2}, {0.34f, 4}, {0.50f, 5}, {0.66f, 6}, {0.82f, 8},
                          {0.4205f, 5}, {0.90f, 8}, {0.95f, 8}, {0.05f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("needle at " + std::to_string(c.needle));
        NewRun();
        const int before = Balance();
        NeedleAt(c.needle);
        // The checks up to CollectReveal run without a frame in between, so the multiplier, the
        // stopped needle and the hidden plain button must all be in place when the click returns.
        ASSERT_TRUE(ButtonAt("Clock")->Click());
        EXPECT_EQ(clock->rewardMultiplier, c.multiplier);
        EXPECT_FALSE(clock->NeedleTween().IsActive()) << "the needle stops on the tap";
        EXPECT_EQ(UiDriver::Find(kRewards + "NoThanks")->transform()->localScale().x, 0) << "the plain button goes";
        CollectReveal();
        // The run is worth 4 x 50 = 200, so the needle at 0.82 adds 200 x 8 = 1600.
        EXPECT_EQ(Balance(), before + kCoins * 50 * c.multiplier);
        // Nothing more for this run, whatever is tapped.
        ButtonAt("Clock")->onClick.Invoke();
        ButtonAt("NoThanks")->onClick.Invoke();
        world.Step(3);
        EXPECT_EQ(Balance(), before + kCoins * 50 * c.multiplier);
    }
    EXPECT_EQ(videos.shown.size(), std::size(cases)) << "one video per run";
}

TEST_F(RewardButtonsTest, OnlyTheWinningSectorSkipsTheLoseAnimation) {
    OpenResults();
    // Half a turn is the middle of the third sector, 0.42 to 0.58, whose multiplier is 5. Half a
    // second later the other four must have begun to shrink.
    NeedleAt(0.5f);
    ButtonAt("Clock")->Click();
    world.StepSeconds(0.5);
    int shrunk = 0;
    for (const auto& area : Clock()->Areas()) {
        const float scale = area->multiplier->transform()->localScale().x;
        if (area->Multiplier() == 5) EXPECT_FLOAT_EQ(scale, 1) << "the winner";
        else if (scale < 1) ++shrunk;
    }
    EXPECT_EQ(shrunk, 4);
}

TEST_F(RewardButtonsTest, ADoubleTapOnEachButtonCreditsOnce) {
    OpenResults();
    // The plain button: its handler runs twice (two taps in one frame).
    int before = Balance();
    int completed = 0;
    auto* plain = UiDriver::Find(kRewards + "NoThanks")->GetComponent<UI::NormalRewardButton>();
    plain->rewardedCompleted.Add([&completed] { ++completed; });
    ButtonAt("NoThanks")->onClick.Invoke();
    ButtonAt("NoThanks")->onClick.Invoke();
    world.Step();
    EXPECT_EQ(Balance(), before + kCoins * 50);
    EXPECT_EQ(completed, 1);

    // The clock: a second tap asks for no second video; the reveal's second tap completes nothing more.
    NewRun();
    // The plain reward has just been credited, so the balance is read again to measure the second
    // run alone.
    before = Balance();
    int clockCompleted = 0;
    Clock()->rewardedCompleted.Add([&clockCompleted] { ++clockCompleted; });
    NeedleAt(0.18f);
    ButtonAt("Clock")->onClick.Invoke();
    ButtonAt("Clock")->onClick.Invoke();
    world.Step(3);
    // One entry covers the whole test: the plain button showed no video and the clock's second tap
    // asked for none.
    EXPECT_EQ(videos.shown.size(), 1u);
    ASSERT_TRUE(View()->IsOpen());
    world.StepSeconds(0.6);
    // Both clicks land in the same frame, before anything can close the reveal between them. The
    // credit must stay at 200 x 2 = 400 and the completion at one call.
    View()->Click();
    View()->Click();
    world.Step();
    EXPECT_EQ(Balance(), before + kCoins * 50 * 2);
    EXPECT_EQ(clockCompleted, 1);
}

TEST_F(RewardButtonsTest, ThePlainRewardTakenWhileTheVideoPlaysLeavesTheVideoNothingToCredit) {
    OpenResults();
    const int before = Balance();
    // NoAnswer keeps the clock waiting, which opens the gap this test needs. The tap has already
    // hidden the plain button, so its handler is invoked directly. The run must end with 200,
    // without the 200 x 8 of the clock on top.
    videos.script = {Outcome::NoAnswer};
    NeedleAt(0.82f);
    ButtonAt("Clock")->Click();
    ASSERT_TRUE(Clock()->VideoPending());
    ButtonAt("NoThanks")->onClick.Invoke();
    world.Step(3);
    EXPECT_EQ(Balance(), before + kCoins * 50);
    EXPECT_FALSE(View()->IsOpen()) << "no reveal of a reward that was not credited";
}

TEST_F(RewardButtonsTest, AFailingVideoCreditsNothingAndBringsTheWheelBack) {
    OpenResults();
    const int before = Balance();
    videos.script = {Outcome::Failure};
    NeedleAt(0.34f);
    ButtonAt("Clock")->Click();
    world.Step(3);
    EXPECT_EQ(Balance(), before);
    EXPECT_FALSE(View()->IsOpen());
    EXPECT_TRUE(ButtonAt("Clock")->IsInteractable()) << "the player may tap the wheel again";
    EXPECT_EQ(UiDriver::Find(kRewards + "NoThanks")->transform()->localScale().x, 1) << "and the plain button is back";
    EXPECT_FLOAT_EQ(Clock()->canvasGroup->alpha, 1);
    // The second tap's video plays.
    ButtonAt("Clock")->Click();
    CollectReveal();
    EXPECT_EQ(Balance(), before + kCoins * 50 * 4);
}

TEST_F(RewardButtonsTest, WithoutAnyAdvertPolicyTheWheelComesBackAtOnce) {
    OpenResults();
    // The videos are unregistered only after the screen is open, so the wheel is built normally
    // and first meets the missing policy on the tap.
    RewardedVideos::Register(nullptr);
    const int before = Balance();
    ButtonAt("Clock")->Click();
    world.Step(3);
    EXPECT_EQ(Balance(), before);
    EXPECT_TRUE(ButtonAt("Clock")->IsInteractable());
}

TEST_F(RewardButtonsTest, AFailedVideoLeavesAPlainRewardedButtonOff) {
    OpenResults();
    auto* object = Engine::GameObject::Create("Video");
    object->AddComponent<Engine::Button>();
    // The Button is added first so that the reward component can find it. No frame runs before the
    // click, so the handler must be bound as soon as the component is added.
    auto* button = object->AddComponent<GamePlay::GameUI::RewardedVideoButton>();
    button->rewardMultiplier = 3;
    const int before = Balance();
    videos.script = {Outcome::Failure};
    object->GetComponent<Engine::Button>()->Click();
    world.Step(3);
    // Unlike the clock, which accepts another tap after a failure, this button stays off.
    EXPECT_FALSE(object->GetComponent<Engine::Button>()->IsInteractable());
    EXPECT_EQ(Balance(), before);
    // The plain reward is still there for the player.
    ButtonAt("NoThanks")->Click();
    EXPECT_EQ(Balance(), before + kCoins * 50);
}

TEST_F(RewardButtonsTest, BadRemoteSettingsLeaveTheDefaultWheel) {
    // None of the three values is usable: "x,y" parses to no multiplier at all, and neither time
    // is positive. They are set before OpenResults so that the wheel meets them when it is built.
    remote.values = {{"clock_reward_multipliers", "x,y"},
                     {"clock_reward_bottom_time", "0"},
                     {"clock_reward_upper_time", "-1"}};
    OpenResults();
    ClockRewardButton* clock = Clock();
    ASSERT_EQ(clock->Areas().size(), 5u);
    EXPECT_FLOAT_EQ(clock->clock_reward_bottom_time, ClockRewardButton::DefaultBottomTime);
    EXPECT_FLOAT_EQ(clock->clock_reward_upper_time, ClockRewardButton::DefaultUpperTime);
    // The needle swings back and forth for a while without stalling the frames.
    float lowest = 0, highest = -360;
    for (int frame = 0; frame < 120; ++frame) {
        world.Step();
        const float z = clock->indicator->localEulerAngles().z;
        // Undoes NeedleAt's clockwise sign: an angle of 270 degrees reads as (360 - 270) / 360 =
        // 0.25 of a turn.
        const float turn = z > 0 ? (360 - z) / 360 : 0;
        lowest = std::min(lowest == 0 ? turn : lowest, turn);
        highest = std::max(highest, turn);
    }
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

TEST_F(RewardButtonsTest, TheRemoteMultipliersMakeTheSectors) {
    remote.values = {{"clock_reward_multipliers", "3,x,5"}};
    OpenResults();
    // The unreadable middle part leaves no empty sector behind, so the wheel has two sectors, not
    // three.
    ASSERT_EQ(Clock()->Areas().size(), 2u);
    EXPECT_EQ(Clock()->Areas()[0]->multiplier->text(), "x3");
    EXPECT_EQ(Clock()->Areas()[1]->multiplier->text(), "x5");
}

TEST_F(RewardButtonsTest, TheCoinsFlyToTheTopBarWhileItsLabelCountsUp) {
    OpenResults();
    const int before = Balance();
    ButtonAt("NoThanks")->Click();
    // No frame has run since the click, so the credit cannot depend on the animation finishing.
    // The label lags behind the real balance on purpose of the count: it shows the old value at
    // 0.5 seconds and the new one by 2.5.
    EXPECT_EQ(Balance(), before + 200) << "credited before the animation starts";
    auto* coins = dynamic_cast<CurrencyAnimation*>(GameCore::UI::WindowsManager::Generic().coinsAnimation.Get());
    ASSERT_TRUE(coins);
    EXPECT_TRUE(coins->IsPlaying());
    // 200 is above the gap of 80, so it is scaled by 0.25 and 50 coins fly.
    EXPECT_EQ(coins->Particles()->particleCount(), CurrencyAnimation::ParticleCount(200, 80, 0.25f));
    auto* label = UI::TopBarView::TopBarView::Instance()->GetCurrencyLabel(
        GameCore::Currency::CurrencyController::Instance()->mainCurrency.Get());
    ASSERT_TRUE(label);
    EXPECT_EQ(coins->Target(), label->transform()->position());
    world.StepSeconds(0.5);
    EXPECT_EQ(label->Text()->text(), std::to_string(before) + "<sprite=0>") << "the old balance for a second";
    world.StepSeconds(2);
    EXPECT_EQ(label->Text()->text(), std::to_string(before + 200) + "<sprite=0>");
    EXPECT_FALSE(coins->IsPlaying());
}

}  // namespace
