/*
 * Tests the launch, session and login-day counters and the game state history of GameController.
 * The fixture's world supplies a settable clock and a preference store that outlives a restart, so
 * one test can play several launches of the app. The clock is set before GameController::Instance,
 * because the controller takes its counts and dates when it starts. Its events are static, so a
 * listener that captures a test's data has to be removed before that data goes away.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"

namespace {

using namespace GameCore;
using Engine::DateTime;
using Engine::PlayerPrefs;

// Dereferences the result of FromParts unchecked, so pass real calendar dates. The default of noon
// keeps cases that differ in the day alone away from midnight.
DateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

class GameControllerTest : public ::testing::Test {
protected:
    Engine::TestWorld world;

    /// One launch of the app at the local time `now`: a fresh runtime on the same data folder.
    GameController& LaunchAt(const DateTime& now) {
        // The order matters: restart first, then set the clock of the new run, then create the
        // controller that reads it. Don't use a reference from an earlier launch after this call.
        world.Restart();
        world.clock().SetLocalNow(now);
        return GameController::Instance();
    }
};

TEST_F(GameControllerTest, FirstLaunchOnAFreshStore) {
    world.clock().SetLocalNow(At(2026, 3, 14, 9, 30));
    auto& controller = GameController::Instance();
    EXPECT_TRUE(controller.IsFirstLaunch());
    EXPECT_EQ(controller.LaunchCount(), 1);
    EXPECT_EQ(controller.SessionCount(), 2);  // the session step runs after the launch count is stored
    EXPECT_EQ(controller.LoginDaysCount(), 1);
    // The install time is stored as plain numbers joined by commas, without leading zeros and with
    // the seconds included.
    EXPECT_EQ(PlayerPrefs::GetString("installationServerDateTimeDataName"), "2026,3,14,9,30,0");
    EXPECT_EQ(PlayerPrefs::GetInt("firstTimeGameControllerInitialised"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("launchCountLocalDataName"), 1);
    EXPECT_EQ(controller.CurrentGameState(), GameState::LAUNCH);
    ASSERT_NE(GameController::ObjectController(), nullptr);
    EXPECT_EQ(GameController::ObjectController()->name(), "GameController");
    EXPECT_NE(Engine::GameObject::Find("ApplicationPauseReceiver"), nullptr);
}

// Days are counted by date, not by elapsed hours: 8:00 to 23:00 is 15 hours and adds nothing,
// while 23:00 on New Year's Eve to 0:10 is 70 minutes and adds a day.
TEST_F(GameControllerTest, LoginDaysFollowTheCalendarOfTheWallClock) {
    struct Case {
        DateTime first, second;
        int expectedDays;
    } cases[] = {
        {At(2026, 5, 1), At(2026, 5, 2), 2},              // next calendar day
        {At(2026, 5, 1, 8), At(2026, 5, 1, 23), 1},       // same day
        {At(2025, 12, 31, 23), At(2026, 1, 1, 0, 10), 2},  // new year
        {At(2026, 5, 2), At(2026, 5, 1), 1},              // clock moved back: nothing
    };
    for (const auto& c : cases) {
        // Clears the counters of the previous case, so the launch that follows is a first launch
        // again.
        PlayerPrefs::DeleteAll();
        LaunchAt(c.first);
        auto& second = LaunchAt(c.second);
        EXPECT_EQ(second.LoginDaysCount(), c.expectedDays) << c.first.ToIsoString() << " -> " << c.second.ToIsoString();
        EXPECT_FALSE(second.IsFirstLaunch());
        EXPECT_EQ(second.LaunchCount(), 2);
        // The first launch leaves the count at 2, and the second adds one.
        EXPECT_EQ(second.SessionCount(), 3);
    }
}

TEST_F(GameControllerTest, ResumingAfterMoreThanAMinuteCountsASession) {
    world.clock().SetLocalNow(At(2026, 6, 1, 10));
    auto& controller = GameController::Instance();
    int sessions = controller.SessionCount();
    std::vector<bool> paused;
    // The listener writes to a local vector through a reference, so it is removed at the end of
    // the test with a key made from the same pair, this and nullptr.
    GameController::OnGamePaused.Add(Engine::Delegate<void(bool)>::Keyed(this, nullptr, [&](bool p) { paused.push_back(p); }));

    world.runtime().SetPaused(true);
    // The limit is exclusive: 60 seconds in the background continue the session, 61 start a new
    // one.
    world.clock().Advance(60.0);  // exactly one minute: no new session
    world.runtime().SetPaused(false);
    EXPECT_EQ(controller.SessionCount(), sessions);

    world.runtime().SetPaused(true);
    world.clock().Advance(61.0);
    world.runtime().SetPaused(false);
    EXPECT_EQ(controller.SessionCount(), sessions + 1);
    // Pause and resume are announced both times, whether or not a session was counted.
    EXPECT_EQ(paused, (std::vector<bool>{true, false, true, false}));
    GameController::OnGamePaused.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
}

// Records what the controller asks and announces around a state change, and can refuse one chosen
// state. Listeners are in place before a test first calls Instance.
class StateHistory : public GameControllerTest {
protected:
    void SetUp() override {
        GameController::OnGameStateWillChange.Add(Engine::Delegate<void(GameState, GameState, bool&)>::Keyed(
            this, nullptr, [this](GameState from, GameState to, bool& prevent) {
                asked.emplace_back(from, to);
                // Setting the flag through the reference refuses the change. The initial veto is
                // ANY, which these tests don't request, so nothing is refused until a test picks a
                // state.
                if (to == veto) prevent = true;
            }));
        GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(
            this, nullptr, [this](GameState s, const StateArgs& args) {
                announced.push_back(s);
                lastArgs = args.size();
            }));
    }
    // Runs even after a fatal assertion in the test body, so the static events don't keep lambdas
    // that point to a destroyed fixture. One key serves both events, as both listeners were added
    // under the same pair.
    void TearDown() override {
        auto key = Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr));
        GameController::OnGameStateWillChange.RemoveKey(key);
        GameController::OnGameStateChangedEvent.RemoveKey(key);
    }
    std::vector<std::pair<GameState, GameState>> asked;
    std::vector<GameState> announced;
    size_t lastArgs = 0;
    GameState veto = GameState::ANY;
};

TEST_F(StateHistory, RequestMovesAStateToTheEndAndBackStepAnnouncesThePrevious) {
    auto& c = GameController::Instance();
    c.SetGameState(GameState::BUILD);
    c.SetGameState(GameState::GAMEPLAY_COUNTDOWN);
    c.SetGameState(GameState::GAMEPLAY, {std::any(1.5f)});
    EXPECT_EQ(lastArgs, 1u);
    c.SetGameState(GameState::BUILD);
    // BUILD was first in the list; asking for it again moves it to the end instead of adding a
    // duplicate. The initial LAUNCH state isn't part of the history.
    EXPECT_EQ(c.History(), (std::vector<GameState>{GameState::GAMEPLAY_COUNTDOWN, GameState::GAMEPLAY, GameState::BUILD}));
    // Stepping back drops BUILD and makes GAMEPLAY current. The listeners are asked and told as
    // for a normal request, but the argument 1.5 from the earlier GAMEPLAY request isn't passed
    // again.
    c.SetLastGameState();
    EXPECT_EQ(c.CurrentGameState(), GameState::GAMEPLAY);
    EXPECT_EQ(c.History(), (std::vector<GameState>{GameState::GAMEPLAY_COUNTDOWN, GameState::GAMEPLAY}));
    EXPECT_EQ(announced.back(), GameState::GAMEPLAY);
    EXPECT_EQ(lastArgs, 0u);
    EXPECT_EQ(asked.back(), std::make_pair(GameState::BUILD, GameState::GAMEPLAY));
}

TEST_F(StateHistory, VetoedAndRepeatedRequestsChangeNothing) {
    auto& c = GameController::Instance();
    c.SetGameState(GameState::BUILD);
    veto = GameState::PAUSE;
    c.SetGameState(GameState::PAUSE);
    EXPECT_EQ(asked.size(), 2u);  // the will-change listeners ran for the vetoed request
    c.SetGameState(GameState::BUILD);  // the current state: not even asked
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(c.History(), (std::vector<GameState>{GameState::BUILD}));
    EXPECT_EQ(announced, (std::vector<GameState>{GameState::BUILD}));
    // With one entry in the history there is nothing to step back to, so BUILD stays current.
    c.SetLastGameState();  // no previous state
    EXPECT_EQ(c.CurrentGameState(), GameState::BUILD);
    // The refused request leaves a trace in the log that names the state.
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Log, "PAUSE"));
}

// The object switches within SetGameState, with no frame stepped. GAME_OVER deactivates it, yet
// GAMEPLAY brings it back, so the enabler must keep listening while its own object is inactive.
TEST_F(StateHistory, EnablerShowsItsObjectExactlyInItsStates) {
    auto* go = Engine::GameObject::Create("Panel");
    auto* enabler = go->AddComponent<GameStateEnabler>();
    enabler->activeOnStates = {GameState::BUILD, GameState::GAMEPLAY};
    auto& c = GameController::Instance();
    c.SetGameState(GameState::BUILD);
    EXPECT_TRUE(go->activeSelf());
    c.SetGameState(GameState::GAME_OVER);
    EXPECT_FALSE(go->activeSelf());
    c.SetGameState(GameState::GAMEPLAY);
    EXPECT_TRUE(go->activeSelf());
}

}  // namespace
