/*
 * Runs pooled particle effects, a cached rectangle lookup and a conditional property in a live
 * test world. The particle tests put an effect under a base object, build a pool on that base,
 * take the item out and show it. Stepping the world then lets the item find that it has nothing
 * left to play and park itself in the pool.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/media/Media.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/PoolItems.h"
#include "game_framework/toolbox/Properties.h"

namespace {

using namespace GameCore::Utils;
using Engine::GameObject;
using Engine::Vector3;
using Pool::ParticlePoolItem;
using Pool::SceneObjectPool;

class ParticlePoolItemTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    GameObject* base = GameObject::Create("Effects");

    // With particles, a run lasts about 0.4 s: 0.2 s of emission plus 0.2 s for the last particle
    // to die. playOnAwake is off, so the playing seen after Show comes from Show. Without
    // particles, mainParticle stays unset.
    ParticlePoolItem* AddEffect(bool withParticles) {
        GameObject* object = GameObject::Create("Splash", base->transform());
        auto* item = object->AddComponent<ParticlePoolItem>();
        if (withParticles) {
            auto* particles = object->AddComponent<Engine::ParticleSystem>();
            particles->looping = false;
            particles->playOnAwake = false;
            particles->duration = 0.2f;
            particles->startLifetime = 0.2f;
            item->mainParticle = particles;
        }
        return item;
    }
};

TEST_F(ParticlePoolItemTest, ShowPlaysAtThePointAndTheItemParksOnceTheParticlesAreDone) {
    AddEffect(true);
    SceneObjectPool<ParticlePoolItem> pool(base->transform());
    ParticlePoolItem* item = pool.GetItem();
    item->Show({3, 4, 5});
    EXPECT_EQ(item->transform()->position(), Vector3(3, 4, 5));
    EXPECT_TRUE(item->mainParticle->isPlaying());
    EXPECT_TRUE(item->enabled());

    // Three frames have to end inside the effect's run, while the full second further down
    // outlasts it.
    world.Step(3);
    EXPECT_EQ(pool.FreeItems(), 0) << "still playing";
    EXPECT_EQ(item->transform()->position(), Vector3(3, 4, 5));

    world.StepSeconds(1);
    EXPECT_EQ(pool.FreeItems(), 1);
    EXPECT_TRUE(pool.ReleasedItems().empty());
    EXPECT_FALSE(item->enabled());
    EXPECT_FALSE(item->gameObject()->activeSelf());
    // Parking also undoes the placement: the item is back under the base, which was never moved
    // from the origin.
    EXPECT_EQ(item->transform()->parent(), base->transform());
    EXPECT_EQ(item->transform()->position(), Vector3::Zero());

    EXPECT_EQ(pool.GetItem(), item) << "the parked effect is handed out again";
}

TEST_F(ParticlePoolItemTest, AnItemWithoutParticlesParksOnItsFirstFrame) {
    AddEffect(false);
    SceneObjectPool<ParticlePoolItem> pool(base->transform());
    ParticlePoolItem* item = pool.GetItem();
    item->Show({1, 0, 0});
    world.Step();
    EXPECT_EQ(pool.FreeItems(), 1);
    EXPECT_FALSE(item->enabled());
}

TEST(ImagePoolObjectTest, FindsItsRectangleOnFirstUse) {
    Engine::TestWorld world;
    GameObject* icon = GameObject::Create("Icon");
    auto* rect = icon->AddComponent<Engine::RectTransform>();
    auto* item = icon->AddComponent<Pool::Generic::ImagePoolObject>();
    EXPECT_EQ(item->rectTransform(), rect);
    EXPECT_EQ(item->_rectTransform.Get(), rect);
    // An object without a RectTransform gives null instead of failing.
    auto* plain = GameObject::Create("Plain")->AddComponent<Pool::Generic::ImagePoolObject>();
    EXPECT_EQ(plain->rectTransform(), nullptr);
}

TEST(ConditionalCanvasGroupTest, KeepsItsGroupWhileDisabled) {
    Engine::TestWorld world;
    auto* first = GameObject::Create("First")->AddComponent<Engine::CanvasGroup>();
    auto* second = GameObject::Create("Second")->AddComponent<Engine::CanvasGroup>();
    Properties::ConditionalCanvasGroup group;
    group.SetValue(first);
    // A new group starts disabled, so this first SetValue stores nothing.
    EXPECT_FALSE(group.Value());
    group.Enabled = true;
    group.SetValue(first);
    group.Enabled = false;
    group.SetValue(second);
    // Disabling blocks the second write but does not clear what was stored before.
    EXPECT_EQ(group.Value().Get(), first);
}

}  // namespace
