#pragma once
// Two pooled item kinds: a particle effect that parks itself once its
// particles are done, and an interface image.

#include <string>

#include "engine/media/Media.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/toolbox/Pool.h"

namespace GameCore::Utils::Pool {

/// A pooled particle effect, optionally with a sound; it returns to its pool
/// on the first frame its particle system is no longer playing.
class ParticlePoolItem : public SceneObjectPoolItem {
public:
    Engine::Ref<Engine::ParticleSystem> mainParticle;
    bool useAudio = false;
    std::string audioEffect;

    /// The sound (when `useAudio`), then the particles; enables the item.
    virtual void Play();
    /// Moves the item to the world `position`, then plays it.
    virtual void Show(const Engine::Vector3& position);

    /// Returns the item (and disables it) once the particles stopped; an item
    /// without a particle system counts as stopped.
    void Update() override;
};

namespace Generic {

/// A pooled interface image.
class ImagePoolObject : public SceneObjectPoolItem {
public:
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Engine::RectTransform> _rectTransform;

    /// The rectangle transform of the item's object, looked up on first use
    /// (null when the object has a plain transform).
    Engine::RectTransform* rectTransform();
};

}  // namespace Generic

}  // namespace GameCore::Utils::Pool
