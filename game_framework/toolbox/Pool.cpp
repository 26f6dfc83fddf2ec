/*
 * Lets a pooled item hand itself back through the handler installed by Init, then optionally moves
 * it under its remembered parent.
 */
#include "game_framework/toolbox/Pool.h"

namespace GameCore::Utils::Pool {

Engine::Transform* SceneObjectPoolItem::defaultParent() const {
    return _defaultParent ? _defaultParent.Get() : transform()->parent();
}

void SceneObjectPoolItem::Init(ReturningToPool onReturned) {
    OnReturningToPool = std::move(onReturned);
    _defaultParent = transform()->parent();
}

void SceneObjectPoolItem::ReturnObjectToPool() { ReturnObjectToPool(true); }

void SceneObjectPoolItem::ReturnObjectToPool(bool resetTransform) {
    if (OnReturningToPool) OnReturningToPool(this);
    if (!resetTransform) return;
    // When the handler has just parked the item under the pool's base transform, this parent
    // replaces that one.
    transform()->SetParent(defaultParent(), true);
    transform()->SetPositionAndRotation(Engine::Vector3::Zero(), Engine::Quaternion::Identity());
}

}  // namespace GameCore::Utils::Pool
