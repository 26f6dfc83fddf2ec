/*
 * Drives audio, tweens, the camera, the animator, video and particles through a simulated clock
 * and compares their state with times worked out by hand. The fixture owns the world, so it exists
 * before a test creates its objects. Components are configured first, then started, and nothing
 * moves until world.Step() is called; without a second argument a step lasts 1/60 s. Counts such
 * as 29 and then 1 are chosen to land just before and on a boundary. The last test goes through
 * scene files instead, to check how a field is read by name and how a bad value is reported.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/media/Audio.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/tween/Tween.h"

namespace {

using namespace Engine;

class Media : public ::testing::Test {
protected:
    TestWorld world;
    AudioClip* Clip(float seconds, const std::string& name = "Clip") {
        auto* clip = ScriptableObject::CreateInstance<AudioClip>();
        clip->length = seconds;
        clip->SetName(name);
        return clip;
    }
    // Returns a silent source on its own object: playOnAwake is turned off, so playback begins
    // when the test calls Play() and the step counts start from there.
    AudioSource* Source(AudioClip* clip, bool loop = false) {
        auto* source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = clip;
        source->loop = loop;
        return source;
    }
};

TEST_F(Media, AudioSourceStopsAtTheEndOfItsClipOnRealTime) {
    UiDriver ui;
    AudioSource* source = Source(Clip(0.5f, "Click"));
    source->Play();
    Time::SetTimeScale(0);  // audio runs on unscaled time
    // 29 steps are 0.483 s of a 0.5 s clip, so it still plays. The 30th reaches the end, which
    // stops the source and sets its time back to 0.
    world.Step(29);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 29 / 60.0f, 1e-4);
    world.Step(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);
    EXPECT_EQ(ui.SoundsPlayed(), (std::vector<std::string>{"Click"}));
}

TEST_F(Media, LoopingSourceWrapsAndPauseHoldsTime) {
    AudioSource* source = Source(Clip(0.5f), true);
    source->Play();
    // 45 steps are 0.75 s, one full pass of 0.5 s plus 0.25 s into the second.
    world.Step(45);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 1e-4);
    source->Pause();
    world.Step(10);
    EXPECT_NEAR(source->time(), 0.25f, 1e-4);
    // A paused source reports that it is not playing although it keeps its time; UnPause() resumes
    // it, whereas deactivating the object ends playback.
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    world.Step(1);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Media, VolumeTweenDiesWithItsSource) {
    AudioSource* source = Source(Clip(5));
    Tween fade = Tweens::Volume(source, 0, 1).SetEase(Ease::Linear);
    world.Step(30);
    // With linear easing, half of the one-second tween gives half of the range. A curved ease
    // could be elsewhere at this moment.
    EXPECT_NEAR(source->volume(), 0.5f, 1e-3);
    // Kill() finds tweens by their target and returns how many it ended; the handle then reports
    // inactive.
    EXPECT_EQ(Tweens::Kill(source), 1);
    EXPECT_FALSE(fade.IsActive());
    AudioListener::SetVolume(3);
    // The listener's volume is held to at most 1, so 3 is stored as 1.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

TEST_F(Media, CameraProjectionsRoundTrip) {
    GameObject* go = GameObject::Create("Main");
    go->SetTag("MainCamera");
    auto* camera = go->AddComponent<Camera>();
    // The camera is found through its tag, and once its object is inactive main() gives null
    // again.
    EXPECT_EQ(Camera::main(), camera);
    go->transform()->SetPosition(Vector3(0, 0, -10));
    // Straight ahead is the centre of the 1080x1920 screen, at depth 10.
    const Vector3 centre = camera->WorldToScreenPoint(Vector3::Zero());
    EXPECT_NEAR(centre.x, 540, 1e-3);
    EXPECT_NEAR(centre.y, 960, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // The top edge of the view at depth d is d x tan(30 deg) above the axis.
    const float top = 10 * std::tan(30 * Mathf::Deg2Rad);
    EXPECT_NEAR(camera->WorldToViewportPoint(Vector3(0, top, 0)).y, 1, 1e-4);
    // The z of a screen point carries the depth (13 and 30 here), which is what lets
    // ScreenToWorldPoint undo the projection.
    for (Vector3 p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 20)}) {
        const Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
        EXPECT_NEAR((back - p).Magnitude(), 0, 1e-3);
    }
    const Ray ray = camera->ScreenPointToRay(Vector3(540, 960, 0));
    EXPECT_NEAR((ray.direction - Vector3(0, 0, 1)).Magnitude(), 0, 1e-4);
    // The ray starts on the near plane, not at the camera itself.
    EXPECT_NEAR(ray.origin.z, -10 + camera->nearClipPlane, 1e-4);

    camera->orthographic = true;
    camera->orthographicSize = 5;
    // The orthographic size is half the height of the view, so 5 units up is the top edge at any
    // depth, with no tangent involved.
    EXPECT_NEAR(camera->WorldToViewportPoint(Vector3(0, 5, 3)).y, 1, 1e-4);
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(Media, AnimatorTriggersTimedStatesAndEvents) {
    auto* animator = GameObject::Create("Crate")->AddComponent<Animator>();
    // Idle loops; Open lasts 0.5 s and then passes to Opened by itself. Its second event sits
    // exactly on its end, so it must still fire before the state is left.
    animator->states = {{"Idle", 1, true, "", {}},
                        {"Open", 0.5f, false, "Opened", {{0.25f, "Half"}, {0.5f, "Done"}}},
                        {"Opened", 1, false, "", {}}};
    animator->transitions = {{"Idle", "Open", "Open", "", true}};
    std::vector<std::string> events;
    animator->onEvent.Add([&](const std::string& e) { events.push_back(e); });
    // Called after the states and transitions are filled in, so that the animator starts in Idle,
    // the first one listed.
    animator->Rebind();
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->SetTrigger("Open");
    world.Step(1);
    EXPECT_EQ(animator->currentState(), "Open");
    // Taking the transition uses up the trigger; if it stayed set, a later return to Idle would
    // open the crate again.
    EXPECT_FALSE(animator->IsTriggerSet("Open"));
    world.Step(30);
    EXPECT_EQ(animator->currentState(), "Opened");
    EXPECT_EQ(events, (std::vector<std::string>{"Half", "Done"}));
}

TEST_F(Media, VideoEndsOnceAndParticlesExpire) {
    auto* player = GameObject::Create("Square")->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    player->source = VideoPlayer::Source::Url;
    player->url = "https://example.test/promo.mp4";
    // Gives the address a playing time. The 40 steps below are 0.67 s, enough to pass 0.5 s once,
    // and the end event must not repeat afterwards.
    VideoPlayer::SetUrlLength(player->url, 0.5);
    int ends = 0;
    player->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
    player->Play();
    world.Step(1);  // prepared
    EXPECT_TRUE(player->isPlaying());
    world.Step(40);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());

    auto* particles = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    // Stops the system's own emission, so that the count is just the 20 emitted by hand. Emit()
    // makes it count as playing again until the last particle expires, here after 31 steps or
    // 0.517 s.
    particles->Stop();
    particles->startLifetime = 0.5f;
    particles->Emit(20);
    EXPECT_EQ(particles->particleCount(), 20);
    EXPECT_TRUE(particles->isPlaying());
    world.Step(31);
    EXPECT_EQ(particles->particleCount(), 0);
    EXPECT_FALSE(particles->isPlaying());
}

TEST_F(Media, ParticlesFlyOutInsideTheirConeAndFallByTheirGravityModifier) {
    GameObject* go = GameObject::Create("Fountain");
    go->transform()->SetPosition(Vector3(1, 2, 3));
    go->transform()->SetRotation(Quaternion::Euler(-90, 0, 0));  // forward points up
    auto* particles = go->AddComponent<ParticleSystem>();
    particles->Stop();
    // Longer than the simulated time, so no particle expires between the checks.
    particles->startLifetime = 10;
    particles->startSpeed = 4;
    particles->shapeAngle = 30;
    particles->Emit(50);
    for (const auto& p : particles->GetParticles()) {
        EXPECT_EQ(p.position, Vector3(1, 2, 3));
        EXPECT_NEAR(p.velocity.Magnitude(), 4, 1e-3f);
        EXPECT_LE(Vector3::Angle(p.velocity, Vector3::Up()), 30.01f) << "inside the cone";
    }
    world.Step(30, 0.02);  // 0.6 s without gravity: straight lines
    for (const auto& p : particles->GetParticles())
        EXPECT_NEAR(Vector3::Distance(p.position, Vector3(1, 2, 3)), 4 * 0.6f, 1e-3f);

    // A straight jet with gravity: up at 4 m/s, pulled down at 9.81 m/s^2 per unit of modifier.
    particles->Clear();
    particles->shapeAngle = 0;
    particles->gravityModifier = 0.5f;
    particles->Emit(1);
    // 0.5 s in small steps: the speed drops from 4 to 4 - 0.5 x 9.81 x 0.5 = 1.55.
    world.Step(50, 0.01);
    const auto& jet = particles->GetParticles().front();
    EXPECT_NEAR(jet.velocity.y, 4 - 0.5f * 9.81f * 0.5f, 1e-3f);
    EXPECT_NEAR(jet.position.x, 1, 1e-4f);
    // The exact parabola gives 2 + 2 - 0.61 = 3.39. Stepwise integration may fall slightly below
    // it, which the 0.02 allows for; the upper bound is the flight without gravity.
    EXPECT_GT(jet.position.y, 2 + 4 * 0.5f - 0.5f * 0.5f * 9.81f * 0.25f - 0.02f);  // about the parabola
    EXPECT_LT(jet.position.y, 2 + 4 * 0.5f);
    // Out-of-range cones are held to 0..90 degrees: nothing flies backwards.
    particles->Clear();
    particles->gravityModifier = 0;
    particles->shapeAngle = 400;
    particles->Emit(30);
    for (const auto& p : particles->GetParticles()) EXPECT_GE(p.velocity.y, -1e-3f);
}

TEST_F(Media, TheCullingModeIsReadByItsNameAndAnUnknownOneIsNamed) {
    struct Case {
        const char* field;  // the cullingMode entry of the fields, or empty
        ParticleSystemCullingMode expected;
    };
    const Case cases[] = {
        {"", ParticleSystemCullingMode::Automatic},
        {R"(, "cullingMode": "PauseAndCatchup")", ParticleSystemCullingMode::PauseAndCatchup},
        {R"(, "cullingMode": "Pause")", ParticleSystemCullingMode::Pause},
        {R"(, "cullingMode": "AlwaysSimulate")", ParticleSystemCullingMode::AlwaysSimulate},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string scene = "Fx" + std::to_string(n++);
        // The field text brings its own leading comma, and maxParticles before it keeps the JSON
        // valid when that text is empty.
        world.WriteAsset("Scenes/" + scene + ".json",
                         std::string(R"({ "objects": [ { "name": "Sparks", "components": [ { "type": "Engine.ParticleSystem", "fields": { "maxParticles": 8)") +
                             c.field + " } } ] } ] }");
        SceneManager::LoadScene(scene);
        world.Step();
        GameObject* sparks = GameObject::Find("Sparks");
        ASSERT_NE(sparks, nullptr);
        EXPECT_EQ(sparks->GetComponent<ParticleSystem>()->cullingMode, c.expected);
    }
    world.WriteAsset("Scenes/Unknown.json",
                     R"({ "objects": [ { "components": [ { "type": "Engine.ParticleSystem", "fields": { "cullingMode": "Sometimes" } } ] } ] })");
    std::string error;
    // Subscribed before the load, since the failure is reported through this event and not by a
    // return value.
    SceneManager::sceneLoadFailed().Add([&](const std::string&, const std::string& e) { error = e; });
    SceneManager::LoadScene("Unknown");
    world.Step();
    // The message must give the path to the bad entry, with indices, because the object in this
    // scene has no name to find it by.
    EXPECT_NE(error.find("objects[0].components[0].fields.cullingMode"), std::string::npos) << error;
}

}  // namespace
