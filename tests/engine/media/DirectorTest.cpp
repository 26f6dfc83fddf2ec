// The timeline director stand-in: play head, speed and the end of the timeline.

#include <gtest/gtest.h>

#include <string>

#include "engine/media/Director.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using Engine::DirectorWrapMode;
using Engine::PlayableDirector;
using Engine::PlayState;

// The object is switched off before the component is added, so waking waits until the fields are
// set. Activating it earlier would let the director wake with its default playOnAwake and
// duration.
PlayableDirector* MakeDirector(DirectorWrapMode wrap, bool playOnAwake = true) {
    auto* object = Engine::GameObject::Create("Director");
    object->SetActive(false);
    auto* director = object->AddComponent<PlayableDirector>();
    director->duration = 1;
    director->extrapolationMode = wrap;
    director->playOnAwake = playOnAwake;
    object->SetActive(true);
    return director;
}

TEST(PlayableDirector, MovesItsHeadByTheScaledTimeTimesTheRootSpeed) {
    Engine::TestWorld world;
    auto* director = MakeDirector(DirectorWrapMode::Hold);
    EXPECT_EQ(director->state(), PlayState::Playing) << "plays on awake";
    director->SetRootPlayableSpeed(0, 0.5);
    director->SetRootPlayableSpeed(1, 9);  // there is one root playable
    // An index without a playable reads as 0, and the write to it must not disturb the 0.5 set on
    // index 0, which the next check depends on.
    EXPECT_EQ(director->GetRootPlayableSpeed(1), 0);
    world.Step(30);  // half a second
    EXPECT_NEAR(director->time(), 0.25, 1e-6);

    director->Pause();
    world.Step(30);
    EXPECT_NEAR(director->time(), 0.25, 1e-6);
    director->Resume();
    // One more second at half speed would take the head from 0.9 to 1.4, beyond the duration of 1,
    // so Hold has to cut it back to exactly 1.
    director->SetTime(0.9);
    world.Step(60);
    EXPECT_EQ(director->time(), 1.0) << "Hold keeps the end";
    EXPECT_EQ(director->state(), PlayState::Playing);
}

// What one wrap mode should leave behind after the run, including how often the stopped event was
// raised.
struct WrapCase {
    const char* title;
    DirectorWrapMode wrap;
    double timeAfter;
    PlayState stateAfter;
    int stops;
};

class DirectorWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(DirectorWrap, TheEndOfTheTimelineFollowsTheWrapMode) {
    const WrapCase& c = GetParam();
    Engine::TestWorld world;
    auto* director = MakeDirector(c.wrap);
    int stops = 0;
    director->stopped.Add(Engine::Delegate<void(PlayableDirector*)>([&](PlayableDirector*) { ++stops; }));
    // Loop keeps the remainder, 1.25 - 1 = 0.25; None rewinds to 0, pauses and raises stopped
    // once.
    world.Step(75);  // 1.25 s over a 1 s timeline
    EXPECT_NEAR(director->time(), c.timeAfter, 1e-6);
    EXPECT_EQ(director->state(), c.stateAfter);
    EXPECT_EQ(stops, c.stops);
}

// The titles become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, DirectorWrap,
                         ::testing::Values(WrapCase{"Hold", DirectorWrapMode::Hold, 1.0, PlayState::Playing, 0},
                                           WrapCase{"Loop", DirectorWrapMode::Loop, 0.25, PlayState::Playing, 0},
                                           WrapCase{"None", DirectorWrapMode::None, 0.0, PlayState::Paused, 1}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(PlayableDirector, WaitsForPlayWhenNotPlayingOnAwakeAndStopsWhenDisabled) {
    Engine::TestWorld world;
    auto* director = MakeDirector(DirectorWrapMode::Hold, false);
    world.Step(10);
    EXPECT_EQ(director->time(), 0);
    director->Play();
    world.Step(30);
    EXPECT_GT(director->time(), 0.4);
    director->gameObject()->SetActive(false);
    EXPECT_EQ(director->time(), 0) << "disabling stops and rewinds";
}

}  // namespace
