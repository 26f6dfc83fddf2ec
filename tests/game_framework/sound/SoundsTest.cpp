/*
 * Exercises sound playback through the controller: cool-downs, muting, random groups, single
 * voices, chained clips, ambient sounds, unknown names and sounds tied to the game state. The
 * world is built on the project's assets, so clip names, clip lengths and cool-down times come
 * from that content and a change there can break a test here. A test plays or stops sounds, steps
 * the world by hand, and then compares the clip names recorded from the static played event with
 * the voices a source currently has handed out.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/media/Audio.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/sound/Sounds.h"

namespace {

using namespace GameCore;
using namespace GameCore::Sounds;
using Engine::AudioListener;

/// Plays on the sample controller template, recording every clip that starts.
class SoundsTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    std::vector<std::string> played;
    SoundsController* sounds = nullptr;

    void SetUp() override {
        // The event is static and outlives the fixture while the handler captures this, so it is
        // keyed by this and TearDown removes it by the same key. Left in place, it would push into
        // a destroyed vector during the next test.
        Engine::AudioSource::played().Add(Engine::Delegate<void(Engine::AudioSource*, Engine::AudioClip*)>::Keyed(
            this, nullptr, [this](Engine::AudioSource*, Engine::AudioClip* clip) {
                // A voice started without a clip still leaves an entry, so it shows up in the
                // comparisons instead of vanishing.
                played.push_back(clip ? clip->name() : "(none)");
            }));
        // Fetched after the subscription, so a clip started while the controller comes to life
        // would be recorded too.
        sounds = SoundsController::Instance();
        // A fatal failure in SetUp skips the test body, which is why the tests use the pointer
        // without checking it.
        ASSERT_NE(sounds, nullptr);
    }
    void TearDown() override { Engine::AudioSource::played().RemoveTarget(this); }

    // Counts the voices handed out by the source's pool, not the parked ones. The result of
    // FindSource is dereferenced unchecked, so the name must exist in the content.
    size_t Voices(const std::string& name) { return sounds->FindSource(name)->Released().size(); }
};

TEST_F(SoundsTest, ACoolDownOnRealTimeLimitsRepeatedPlays) {
    sounds->Play("Upgrade");  // at start-up: not swallowed by the cool-down
    EXPECT_EQ(Voices("Upgrade"), 1u);
    world.StepSeconds(0.1);
    sounds->Play("Upgrade");
    EXPECT_EQ(Voices("Upgrade"), 1u) << "0.1 s later: within the cool-down";
    // 0.1 + 0.15 makes 0.25 s since the first play, but only 0.15 s since the refused one.
    world.StepSeconds(0.15);
    sounds->Play("UPGRADE");
    EXPECT_EQ(Voices("Upgrade"), 2u) << "0.25 s after the first: a second voice, names ignore case";
    EXPECT_EQ(played, (std::vector<std::string>{"Upgrade", "Upgrade"}));

    world.StepSeconds(1.0);  // the 0.6 s clip ended: both voices went back to their pool
    EXPECT_EQ(Voices("Upgrade"), 0u);
    EXPECT_EQ(sounds->FindSource("upgrade")->transform()->childCount(), 2) << "the pool grew by one clone";
}

TEST_F(SoundsTest, TheCoolDownIgnoresTheTimeScale) {
    // With the scale at 0 no scaled time passes, so a cool-down measured on it would refuse the
    // second play and leave one voice.
    Engine::Time::SetTimeScale(0);
    sounds->Play("Upgrade");
    world.StepSeconds(0.25);
    sounds->Play("Upgrade");
    // Put back before the check, because the scale is static state rather than part of the
    // fixture.
    Engine::Time::SetTimeScale(1);
    EXPECT_EQ(Voices("Upgrade"), 2u);
}

TEST_F(SoundsTest, TheMuteSwitchRespectsThePlayersAudioSetting) {
    struct Case {
        bool audioOn;
        bool muted;
        float expectedVolume;
    } cases[] = {{true, true, 0}, {true, false, 1}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        sounds->SetIsAudioOn(c.audioOn);
        // Every row starts from the muted state, so a row with muted false really switches the
        // mute off. Of the four rows, just audio on and not muted gives volume 1.
        sounds->SetMuted(true);
        sounds->SetMuted(c.muted);
        EXPECT_EQ(AudioListener::volume(), c.expectedVolume) << "audio " << c.audioOn << ", muted " << c.muted;
        // Muted() reports whether the game is silent, not the last value passed in: with audio off
        // it stays true even after SetMuted(false).
        EXPECT_EQ(sounds->Muted(), c.expectedVolume == 0);
    }
}

TEST_F(SoundsTest, TheAudioSettingSurvivesARestart) {
    sounds->SetIsAudioOn(false);
    world.Step();
    world.Restart();
    // Raises the volume by hand so that the 0 expected below has to come from the new controller
    // applying the stored setting, not from a leftover of the earlier switch-off.
    AudioListener::SetVolume(1);
    SoundsController* again = SoundsController::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsAudioOn());
    EXPECT_EQ(AudioListener::volume(), 0);
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("SoundsControllerIsAudioOn", -1), 0);
}

TEST_F(SoundsTest, ARandomGroupPlaysItsMembersOnly) {
    sounds->randomSounds.push_back({"Loop", {"Loop", "Lose"}});  // a member naming its own group
    // The choice is random, so 40 rounds make it very unlikely that a member is never picked. The
    // names go into a set, where order and repeats do not matter.
    for (int i = 0; i < 40; ++i) {
        sounds->Play("swipe");
        sounds->Play("loop");
        world.StepSeconds(0.25);
    }
    std::set<std::string> heard(played.begin(), played.end());
    // "Dragged" and "Whoosh" come from the swipe group. "Loop" is absent although its group lists
    // it: a member that names its own group is not played, which leaves "Lose".
    EXPECT_EQ(heard, (std::set<std::string>{"Dragged", "Whoosh", "Lose"}));
}

TEST_F(SoundsTest, ASingleVoiceSoundIgnoresPlaysUntilItFadesOut) {
    sounds->Play("OpenChest");
    world.StepSeconds(0.3);
    sounds->Play("OpenChest");
    EXPECT_EQ(played.size(), 1u);
    sounds->Stop("OpenChest", 0.5f);
    // Only 0.1 s of the 0.5 s fade has passed, so the old voice is still out when the next play
    // arrives.
    world.StepSeconds(0.1);
    sounds->Play("OpenChest");
    EXPECT_EQ(played.size(), 2u) << "a fading voice is cut for a fresh one";
    EXPECT_EQ(Voices("OpenChest"), 1u);
}

TEST_F(SoundsTest, AStoppedVoiceChainsItsNextSounds) {
    // Covers both ways a voice can end early: cut at once with 0, or faded out over 0.2 s.
    for (float fade : {0.0f, 0.2f}) {
        played.clear();
        sounds->Play("Win");
        world.StepSeconds(0.3);
        sounds->Stop("Win", fade);
        // Outlasts the longer fade, so in both passes the voice has ended and its follow-up has
        // started.
        world.StepSeconds(0.5);
        EXPECT_EQ(played, (std::vector<std::string>{"Win", "OpenChest"})) << "fade " << fade;
        EXPECT_EQ(Voices("Win"), 0u);
        // Ends the chained sound before the next pass. It has a single voice, so one still running
        // would ignore the play that the next "Win" chains to it.
        sounds->Stop("OpenChest", 0);
        world.StepSeconds(0.3);
    }
}

TEST_F(SoundsTest, UnknownNamesAreIgnored) {
    sounds->Play("NoSuchSound");
    sounds->Stop("NoSuchSound");
    sounds->PlayAmbient("nosuchambient", 0);
    sounds->PlayAmbient("MenuAmbient", 0);
    // The record holds the clip's name, "MenuLoop", not the ambient's name, and the three unknown
    // names before it added nothing.
    EXPECT_EQ(played, std::vector<std::string>{"MenuLoop"});
    sounds->PlayAmbient("menuambient", 0);  // ambient names are exact
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(SoundsTest, AnUnknownNameIsLoggedOnce) {
    sounds->Play("NoSuchSound");
    // Differs from the first name in case alone, so it counts as already reported: three plays,
    // two warnings.
    sounds->Play("nosuchsound");
    sounds->Play("Other");
    EXPECT_EQ(world.log().Count(Engine::LogType::Warning), 2u);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Warning, "No sound named 'nosuchsound'"));
    EXPECT_EQ(sounds->ReportedUnknownNames(), (std::set<std::string>{"nosuchsound", "other"}));
    EXPECT_TRUE(played.empty());
}

TEST_F(SoundsTest, EverySoundTheContentNamesExists) {
    // the coin and crate pick-ups, crate taps, impacts, buttons, build view,
    // reward window, results screen and its count-up
    for (const char* name : {"CoinCollect", "Wood", "GroundHit", "button", "Dragged", "OpenChest", "Win", "Lose", "CountUp"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(sounds->FindSource(name), nullptr);
    }
    // No time passes between these two plays and both start, so one sound's cool-down does not
    // hold back another.
    sounds->Play("CoinCollect");
    sounds->Play("Wood");
    EXPECT_EQ(played, (std::vector<std::string>{"CoinCollect", "Wood"}));
    EXPECT_TRUE(sounds->ReportedUnknownNames().empty());
}

TEST_F(SoundsTest, GameStateSoundsFollowTheState) {
    auto* object = Engine::GameObject::Create("StateSound");
    auto* stateSound = object->AddComponent<GameStateSound>();
    stateSound->sound = "Lose";
    stateSound->validStates = {GameState::GAME_OVER};
    stateSound->StopOnInvalidState = true;
    // No step lies between the state change and the check, so the sound has to start within
    // SetGameState itself.
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    EXPECT_EQ(played, std::vector<std::string>{"Lose"});
    // BUILD is not among the valid states, so with StopOnInvalidState set the voice has to be back
    // in its pool one step later.
    GameController::Instance().SetGameState(GameState::BUILD);
    world.Step();
    EXPECT_EQ(Voices("Lose"), 0u);
}

}  // namespace
