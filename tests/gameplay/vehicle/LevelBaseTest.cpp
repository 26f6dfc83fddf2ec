/*
 * Loads small JSON scenes into a test world and checks which hooks the level runner calls, in what
 * order, and which game states follow. Recorder components in those scenes append to one shared
 * journal, which a test empties just before the calls it wants to examine. The base fixture loads
 * a level and steps the world once, so the runner has already started when a test body goes on.
 * The countdown fixture adds start lights and a relay, and with them a finished run leads to game
 * over one frame later. Delegates and flow hooks are static, so whatever a test installs there
 * must be taken out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/StartLights.h"

namespace {

using namespace Game;
using namespace Game::Elements;
using GameCore::GameController;
using GameCore::GameState;

// All recorders share this list, so its order is the order of calls across objects, not just
// within one.
std::vector<std::string> journal;

/// Writes "<hook> <label>" for every hook it receives.
class HookRecorder : public Engine::MonoBehaviour,
                     public ILevelInit, public ILevelStart, public ILevelUpdate, public ILevelStop, public ILevelReset {
public:
    // Comes from the scene JSON, or is set by hand after AddComponent. It has to be set before the
    // first hook runs, because each entry copies it at that moment.
    std::string label;
    void OnInit() override { journal.push_back("init " + label); }
    void OnLevelStart() override { journal.push_back("start " + label); }
    void OnLevelUpdate(float) override { journal.push_back("update " + label); }
    void OnLevelStop() override { journal.push_back("stop " + label); }
    void OnLevelReset() override { journal.push_back("reset " + label); }
};

// The type name must match the one written by Recorder(), or the scenes would not resolve to this
// class. It runs in every SetUp, so registering the same name again has to be harmless.
void RegisterRecorder() {
    Engine::TypeRegistry::Class<HookRecorder>("Tests.Vehicle.HookRecorder")
        .Base<Engine::MonoBehaviour>()
        .Field<&HookRecorder::label>("label");
}

// Gives the JSON of one component: Recorder("A") ends in "fields": {"label": "A"}}. The label is
// pasted in unescaped, so it must not contain quotes or backslashes.
std::string Recorder(const std::string& label) {
    return R"({"type": "Tests.Vehicle.HookRecorder", "fields": {"label": ")" + label + R"("}})";
}

// Returns the entries and leaves the journal empty, so each comparison covers only the hooks since
// the previous call. Tests that drop the result use it to discard entries from their setup.
std::vector<std::string> Take() { return std::exchange(journal, {}); }

/// Game states announced while the fixture lives.
class StateLog {
public:
    // The delegate captures this, so the log must stay at one address and unsubscribe before it
    // dies. Only changes announced after construction are recorded; the state already in force is
    // not.
    StateLog() {
        GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const GameCore::StateArgs&)>::Keyed(
            this, nullptr, [this](GameState s, const GameCore::StateArgs&) { states.push_back(s); }));
    }
    // Rebuilds the key from the same pair, this and a null pointer, that the constructor passed to
    // Keyed.
    ~StateLog() { GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr))); }
    std::vector<GameState> states;
};

class LevelRunnerTest : public ::testing::Test {
protected:
    // The journal outlives a test and may still hold entries: RunStatesAndTheirHooks, for
    // instance, ends with a restart whose hooks nobody takes.
    void SetUp() override {
        RegisterRecorder();
        journal.clear();
        GameController::Instance();
    }

    /// Loads a level whose root holds the runner; `children` is the JSON of its children.
    void LoadLevel(const std::string& children, const std::string& runnerFields = "{}") {
        // `children` is spliced between the brackets, so it is a comma separated list of objects
        // and may be empty; `runnerFields` must be a complete JSON object. The root carries the
        // runner and a recorder, which is why "root" leads every expected list.
        world.WriteAsset("Scenes/Level.json", R"({"objects": [{"name": "Level", "components": [)"
                                                  R"({"type": "Game.LevelBase", "fields": )" + runnerFields + R"(},)" +
                                                  Recorder("root") + R"(], "children": [)" + children + "]}]}");
        Engine::SceneManager::LoadScene("Level");
        // The runner starts during this step and restarts the level, so a stop and a reset pass
        // are already in the journal when this returns.
        world.Step();
        level = LevelBase::instance();
        ASSERT_NE(level, nullptr);
    }

    Engine::TestWorld world;
    // Points into the loaded scene and is not owned here; it is null until LoadLevel has run.
    LevelBase* level = nullptr;
};

TEST_F(LevelRunnerTest, SceneElementsThenPlacedTemplatesInEveryPass) {
    // The template has a nested child, so each placed copy must yield two entries, "T" and then
    // "T.inner".
    world.WriteAsset("Resources/Parts/Probe.json", R"({"objects": [{"name": "Probe", "components": [)" + Recorder("T") +
                                                      R"(], "children": [{"name": "Inner", "components": [)" +
                                                      Recorder("T.inner") + "]}]}]}");
    LoadLevel(R"({"name": "A", "components": [)" + Recorder("A") + R"(], "children": [
                   {"name": "A1", "components": [)" + Recorder("A1") + R"(]}]},
                 {"name": "B", "components": [)" + Recorder("B") + "]}");
    // Creation: init hooks in hierarchy order; the start of the runner: every stop, then every reset.
    EXPECT_EQ(Take(), (std::vector<std::string>{"init root", "init A", "init A1", "init B", "stop root", "stop A",
                                                "stop A1", "stop B", "reset root", "reset A", "reset A1", "reset B"}));

    auto* probe = Engine::Resources::Load<Engine::GameObject>("Parts/Probe");
    ASSERT_NE(probe, nullptr);
    Engine::GameObject* first = Engine::Instantiate(probe);
    // Renames the object only. The recorder's label stays "T", so the journal cannot tell the two
    // copies apart and the checks below rest on how many pairs appear.
    first->SetName("first");
    level->AddElement(first);
    Engine::GameObject* second = Engine::Instantiate(probe);
    level->AddElement(second);
    level->AddElement(first);  // a second registration changes nothing
    // AddElement runs the init hooks at once. Three calls give two pairs, because the repeated one
    // adds nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"init T", "init T.inner", "init T", "init T.inner"}));

    level->PlayLevel();
    world.Step();
    // Scene elements come first in hierarchy order, then added ones in order of registration.
    // Eight labels under two hooks make 16 entries: the whole start pass ends before the first
    // update, and one step gives one update pass.
    const std::vector<std::string> order{"root", "A", "A1", "B", "T", "T.inner", "T", "T.inner"};
    std::vector<std::string> expected;
    for (const char* hook : {"start ", "update "})
        for (auto& label : order) expected.push_back(hook + label);
    EXPECT_EQ(Take(), expected);

    // Removal calls no hook itself. One template pair is left, so the restart writes six stops and
    // then six resets, 12 entries, even though the run was still going.
    level->RemoveElement(first);
    level->RestartLevel();
    expected.clear();
    for (const char* hook : {"stop ", "reset "})
        for (auto& label : {"root", "A", "A1", "B", "T", "T.inner"}) expected.push_back(hook + std::string(label));
    EXPECT_EQ(Take(), expected);
}

TEST_F(LevelRunnerTest, RunStatesAndTheirHooks) {
    LoadLevel("");
    // Created after the load, so the restart at the runner's start is not in the log.
    StateLog log;
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
    Take();

    level->PlayLevel();
    // A launch during a run is ignored, so the count stays at 1 and no second GAMEPLAY is
    // announced.
    level->PlayLevel();
    EXPECT_EQ(level->StartCount(), 1);
    EXPECT_TRUE(level->IsStarted());
    world.StepSeconds(2.5);
    EXPECT_NEAR(level->PlayTime(), 2.5f, 0.02f);

    // The application going to the background does not pause a level.
    Engine::Runtime::Instance().SetPaused(true);
    Engine::Runtime::Instance().SetPaused(false);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAMEPLAY);

    // Stopping ends the run but leaves both the game state and the play time alone; the restart
    // below sets the time to zero and the state to BUILD.
    level->StopLevel();
    EXPECT_FALSE(level->IsStarted());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAMEPLAY);
    EXPECT_NEAR(level->PlayTime(), 2.5f, 0.02f) << "the results read the length of the run that ended";
    Take();
    world.Step(3);
    EXPECT_EQ(Take(), std::vector<std::string>{}) << "no update after the stop";

    level->RestartLevel();
    EXPECT_EQ(level->PlayTime(), 0.0f);
    // Exactly two announcements: the second launch, the background pause and the stop added none.
    EXPECT_EQ(log.states, (std::vector<GameState>{GameState::GAMEPLAY, GameState::BUILD}));
}

TEST_F(LevelRunnerTest, GameOverStopsOnce) {
    LoadLevel("");
    level->PlayLevel();
    Take();
    // GameOver stops the running level itself, which gives the single "stop root". The second call
    // finds no run and adds no hook.
    level->GameOver();
    level->GameOver();
    EXPECT_EQ(Take(), std::vector<std::string>{"stop root"});
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAME_OVER);
}

TEST_F(LevelRunnerTest, AutoPlayRestartEndsInGameplay) {
    // Has to exist before the level loads, because the automatic restart and launch happen inside
    // LoadLevel.
    StateLog log;
    LoadLevel("", R"({"autoPlayOnRestart": true})");
    EXPECT_TRUE(level->IsStarted());
    // Guards the index below: size() is unsigned, so with fewer than two entries size() - 2 would
    // wrap around. Only the last two states are compared, whatever came before them.
    ASSERT_GE(log.states.size(), 2u);
    EXPECT_EQ(log.states[log.states.size() - 2], GameState::BUILD);
    EXPECT_EQ(log.states.back(), GameState::GAMEPLAY);
}

TEST_F(LevelRunnerTest, ElementRegisteredDuringARunStartsAtTheNextLaunch) {
    LoadLevel("");
    level->PlayLevel();
    Take();
    // Created outside the level's hierarchy, so AddElement is its only way into the runner. The
    // label is set first because the init hook runs inside that call.
    auto* late = Engine::GameObject::Create("Late")->AddComponent<HookRecorder>();
    late->label = "late";
    level->AddElement(late->gameObject());
    EXPECT_EQ(Take(), std::vector<std::string>{"init late"});
    level->StopLevel();
    level->RestartLevel();
    Take();
    // The late element missed the launch of the running level and gets its first start here, after
    // "root", in order of registration.
    level->PlayLevel();
    EXPECT_EQ(Take(), (std::vector<std::string>{"start root", "start late"}));
}

TEST_F(LevelRunnerTest, DestroyedElementIsSkipped) {
    LoadLevel(R"({"name": "Doomed", "components": [)" + Recorder("doomed") + "]}");
    // The element is destroyed without RemoveElement, so the runner itself has to pass over it.
    // The step lets the destruction take effect before the restart.
    Engine::Object::Destroy(Engine::GameObject::Find("Level/Doomed"));
    world.Step();
    Take();
    level->RestartLevel();
    EXPECT_EQ(Take(), (std::vector<std::string>{"stop root", "reset root"}));
}

TEST_F(LevelRunnerTest, ThePauseVetoKeepsOtherVetoes) {
    LoadLevel("");
    bool otherVetoes = true;
    // All listeners share one veto flag by reference, so a listener may raise it but must not
    // write false into it. The lambda also refers to a local variable, so it has to be removed
    // before the test returns.
    auto other = Engine::Delegate<void(GameState, GameState, bool&)>::Keyed(this, nullptr, [&](GameState, GameState requested, bool& veto) {
        if (otherVetoes && requested == GameState::MAIN_MENU) veto = true;
    });
    // The other listener runs first; the runner must not clear its veto.
    GameController::OnGameStateWillChange.RemoveTarget(level);
    GameController::OnGamePaused.RemoveTarget(level);  // Start subscribes it again
    GameController::OnGameStateWillChange.Add(other);
    level->Start();  // subscribes the runner after the other listener (and restarts)
    GameController::Instance().SetGameState(GameState::MAIN_MENU);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
    // The other listener refuses only MAIN_MENU, so this refusal comes from the runner: no run is
    // on that could be paused.
    GameController::Instance().SetGameState(GameState::PAUSE);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
    otherVetoes = false;
    GameController::Instance().SetGameState(GameState::MAIN_MENU);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::MAIN_MENU);
    GameController::OnGameStateWillChange.Remove(other);
}

// ---- the countdown and the end of a run ----

class CountdownTest : public LevelRunnerTest {
protected:
    // The base SetUp goes first because it registers the recorder type that LoadLevel puts on the
    // root. The lights object is active only in GAMEPLAY_COUNTDOWN, so it is hidden once the level
    // stands in BUILD.
    void SetUp() override {
        LevelRunnerTest::SetUp();
        LoadLevel(R"({"name": "Lights", "components": [
                       {"type": "GameCore.GameStateEnabler", "fields": {"activeOnStates": ["GAMEPLAY_COUNTDOWN"]}},
                       {"type": "GameplayUtils.StartLights", "fields": {
                           "lights": [{"ref": "Level/Lights/L0", "component": "Engine.Image"},
                                      {"ref": "Level/Lights/L1", "component": "Engine.Image"}],
                           "borders": [{"ref": "Level/Lights/Border", "component": "Engine.Image"}]}}],
                     "children": [{"name": "L0", "components": [{"type": "Engine.Image"}]},
                                  {"name": "L1", "components": [{"type": "Engine.Image"}]},
                                  {"name": "Border", "components": [{"type": "Engine.Image"}]}]},
                   {"name": "Relay", "components": [{"type": "Game.RunEndRelay"}]})");
        // The lights are already inactive here, so they are reached through the transform of their
        // active parent.
        lights = Engine::GameObject::Find("Level")->transform()->Find("Lights")->gameObject();
        Take();
    }
    Engine::GameObject* lights = nullptr;
};

TEST_F(CountdownTest, LaunchesFourSecondsAfterTheCountdownState) {
    ASSERT_NE(lights, nullptr);
    EXPECT_FALSE(lights->activeSelf());
    GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
    auto* startLights = lights->GetComponent<GameplayUtils::StartLights>();
    ASSERT_NE(startLights, nullptr);
    EXPECT_EQ(startLights->LightColor(0), Engine::Color::White());
    auto* firstImage = Engine::GameObject::Find("Level/Lights/L0")->GetComponent<Engine::Image>();
    // The steps add up to 1.05, 2.05, 3.05, 3.95 and 4.05 seconds, so each check lies slightly
    // past a whole second, except the one at 3.95, which shows that the launch has not come early.
    world.StepSeconds(1.05);
    EXPECT_EQ(firstImage->GetColor(), Engine::Color::Red()) << "the light's own image is coloured";
    EXPECT_EQ(startLights->LightColor(0), Engine::Color::Red());
    EXPECT_EQ(startLights->LightColor(1), Engine::Color::White());
    world.StepSeconds(1.0);
    EXPECT_EQ(startLights->LightColor(1), Engine::Color::Red());
    world.StepSeconds(1.0);
    EXPECT_EQ(startLights->LightColor(0), Engine::Color::Green());
    world.StepSeconds(0.9);
    EXPECT_FALSE(level->IsStarted());
    world.StepSeconds(0.1);
    EXPECT_TRUE(level->IsStarted());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAMEPLAY);
    // The launch changed the state to GAMEPLAY, which is not in activeOnStates, so the enabler hid
    // the lights.
    EXPECT_FALSE(lights->activeSelf());
    EXPECT_FALSE(startLights->IsCountingDown());
}

TEST_F(CountdownTest, RestartDuringTheCountdownDoesNotLaunch) {
    GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
    world.StepSeconds(2.5);
    level->RestartLevel();
    // Reaches 5.5 seconds after the countdown began, well past the launch at four. The start count
    // of 0 also rules out a launch that was stopped again.
    world.StepSeconds(3);
    EXPECT_FALSE(level->IsStarted());
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
    EXPECT_EQ(level->StartCount(), 0);
}

TEST_F(CountdownTest, RestartEndsTheCountdownEvenWhenTheLightsStayShown) {
    // Without its state enabler the lights object stays active across the restart.
    auto* enabler = lights->GetComponent<GameCore::GameStateEnabler>();
    // Uses the pair of enabler and null pointer as key; once it is gone, state changes no longer
    // switch the lights object.
    GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(enabler, static_cast<const void*>(nullptr)));
    // Activating the object is enough to begin a countdown; the game state stays BUILD.
    lights->SetActive(true);
    auto* startLights = lights->GetComponent<GameplayUtils::StartLights>();
    world.StepSeconds(2);
    ASSERT_TRUE(startLights->IsCountingDown());
    level->RestartLevel();
    EXPECT_FALSE(startLights->IsCountingDown());
    EXPECT_TRUE(lights->activeSelf());
    // Two seconds before the restart and three after make five, so a countdown that had survived
    // would have launched by now.
    world.StepSeconds(3);
    EXPECT_EQ(level->StartCount(), 0);
}

TEST_F(CountdownTest, GameOverFollowsTheEndOfARunByOneFrame) {
    level->PlayLevel();
    world.Step(5);
    level->StopLevel();
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAMEPLAY);
    world.Step();
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAME_OVER);
}

TEST_F(CountdownTest, RestartIsNotTheEndOfARun) {
    level->PlayLevel();
    world.Step(5);
    level->RestartLevel();
    // A restart also runs the stop hooks, yet must not count as a finished run. Three steps leave
    // room for the one frame by which game over would follow.
    world.Step(3);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);

    // A stop followed by a restart in the same frame opens no results either.
    level->PlayLevel();
    level->StopLevel();
    level->RestartLevel();
    world.Step(3);
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
}

TEST_F(CountdownTest, RepeatRestartsAfterTheNewPartIsPresented) {
    std::function<void()> pendingDone;
    // Keeps the callback instead of calling it, so the test decides when the presentation is over.
    LevelFlow::PresentNewPart = [&](std::function<void()> done) { pendingDone = std::move(done); };
    level->PlayLevel();
    level->StopLevel();
    world.Step();
    LevelFlow::Repeat();
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::GAME_OVER);
    // Calling an empty std::function throws, so the test ends here if Repeat handed over no
    // callback.
    ASSERT_TRUE(pendingDone);
    pendingDone();
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);

    int completed = 0;
    LevelFlow::CompleteLevel = [&] { ++completed; };
    LevelFlow::Continue();
    pendingDone();
    EXPECT_EQ(completed, 1);
    // These hooks are static and their lambdas refer to locals of this test, so they must be
    // cleared before it returns.
    LevelFlow::PresentNewPart = nullptr;
    LevelFlow::CompleteLevel = nullptr;
}

}  // namespace
