/*
 * Gives each object its id and liveness block, and hands requests to destroy or keep it to the
 * current ObjectOwner. The static calls check the thread and ignore null or dead objects before
 * they ask for an owner, so such calls never need one.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Assert.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/internal/ObjectOwner.h"

namespace Engine {
namespace {
std::atomic<int> nextInstanceId{1};
ObjectOwner* currentOwner = nullptr;
void (*ownerFactory)() = nullptr;
}  // namespace

ObjectOwner& ObjectOwner::Current() {
    // The factory returns nothing and has to install its owner through SetCurrent, hence the
    // second test of the pointer.
    if (!currentOwner && ownerFactory) ownerFactory();
    if (!currentOwner) {
        std::fputs("engine: no runtime owns the objects (start one with Runtime::Start, or call "
                   "Engine::RegisterTypes at start-up)\n", stderr);
        std::abort();
    }
    return *currentOwner;
}

ObjectOwner* ObjectOwner::Peek() { return currentOwner; }
void ObjectOwner::SetCurrent(ObjectOwner* owner) { currentOwner = owner; }
void ObjectOwner::SetFactory(void (*makeOwner)()) { ownerFactory = makeOwner; }

Object::Object() : life_(std::make_shared<detail::Life>()), id_(nextInstanceId++) { life_->object = this; }

// Handles share the block and can outlive the object, so it is cleared here even when MarkDead was
// not called.
Object::~Object() { life_->object = nullptr; }

const TypeInfo* Object::GetType() const { return TypeRegistry::TypeOf(*this); }

void Object::Destroy(Object* object) {
    ENGINE_MAIN_THREAD();
    if (object && object->IsAlive()) ObjectOwner::Current().QueueDestroy(object, -1);
}

void Object::Destroy(Object* object, float delaySeconds) {
    ENGINE_MAIN_THREAD();
    if (!object || !object->IsAlive()) return;
    ObjectOwner& owner = ObjectOwner::Current();
    // The due time is on the owner's scaled clock: at time 10, a delay of 2.5 queues the object
    // for 12.5.
    owner.QueueDestroy(object, owner.ScaledTime() + delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    ENGINE_MAIN_THREAD();
    if (object && object->IsAlive()) ObjectOwner::Current().DestroyNow(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    ENGINE_MAIN_THREAD();
    if (!object || !object->IsAlive()) return;
    ObjectOwner::Current().DontDestroyOnLoad(object);
}

}  // namespace Engine
