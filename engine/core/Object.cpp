#include "engine/core/Object.h"

#include <atomic>

#include "engine/scene/Component.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object() : life_(std::make_shared<detail::Life>()), id_(nextInstanceId++) { life_->object = this; }

Object::~Object() { life_->object = nullptr; }

const TypeInfo* Object::GetType() const { return TypeRegistry::TypeOf(*this); }

void Object::Destroy(Object* object) {
    if (object && object->IsAlive()) Runtime::Instance().QueueDestroy(object);
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (object && object->IsAlive())
        Runtime::Instance().QueueDestroy(object, Runtime::Instance().TimeData().time + delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    if (object && object->IsAlive()) Runtime::Instance().DestroyNow(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Runtime::Instance().Scenes().MoveToPersistent(go);
}

}  // namespace Engine
