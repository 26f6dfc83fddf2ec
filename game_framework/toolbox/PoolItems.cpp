/*
 * Plays a pooled effect and watches it frame by frame, handing it back once the particles have
 * stopped.
 */
#include "game_framework/toolbox/PoolItems.h"

#include "game_framework/sound/Sounds.h"

namespace GameCore::Utils::Pool {

void ParticlePoolItem::Play() {
    if (useAudio) {
        if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play(audioEffect, 0, 1, Engine::Vector3::Zero());
    }
    if (mainParticle) mainParticle->Play();
    // Update hands the item back, so the item must be enabled; the particles start first so that
    // the next Update finds them playing, not already finished.
    SetEnabled(true);
}

void ParticlePoolItem::Show(const Engine::Vector3& position) {
    transform()->SetPosition(position);
    Play();
}

void ParticlePoolItem::Update() {
    if (mainParticle && mainParticle->isPlaying()) return;
    ReturnObjectToPool();
    SetEnabled(false);
}

namespace Generic {

Engine::RectTransform* ImagePoolObject::rectTransform() {
    if (!_rectTransform) _rectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    return _rectTransform.Get();
}

}  // namespace Generic

}  // namespace GameCore::Utils::Pool
