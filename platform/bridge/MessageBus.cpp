/*
 * Turns a queued text message into calls on the components of a named scene object. Send only puts
 * a closure in the frame queue; Deliver does the work when that closure runs, finding the object,
 * gathering the matching handlers and then calling them.
 */
#include "platform/bridge/MessageBus.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Platform {

void MessageBus::Send(const std::string& target, const std::string& method, const std::string& argument, int frames) {
    // The texts are captured by value because the caller's strings may be gone by the boundary.
    frames_.Schedule(frames, [this, target, method, argument] { Deliver(target, method, argument); });
}

void MessageBus::Deliver(const std::string& target, const std::string& method, const std::string& argument) {
    Engine::GameObject* object = Engine::GameObject::Find(target);
    if (!object) {
        ++dropped_;
        Engine::Debug::LogWarning("Native message " + method + " dropped: no scene object named '" + target + "'");
        return;
    }
    // Collect first: a handler may add or destroy components.
    struct Call {
        Engine::Ref<Engine::Component> component;
        const Engine::MethodInfo* method;
        void* address;  // the component as the type declaring the method
    };
    std::vector<Call> calls;
    for (const auto& component : object->components()) {
        const Engine::TypeInfo* type = component->GetType();
        if (!type || !type->fromObject) continue;
        void* address = type->fromObject(component.get());
        // Walks from the component's own type towards its bases and stops at the first type with a
        // match, so a derived handler hides a base one. The address is converted at each step,
        // since a base part can lie at another offset.
        for (const Engine::TypeInfo* t = type; t && address; t = t->base) {
            const Engine::MethodInfo* found = nullptr;
            for (const auto& m : t->methods)
                if (m.name == method && (!m.argument || m.argument->kind == Engine::ValueKind::String)) found = &m;
            if (found) {
                calls.push_back(Call{component.get(), found, address});
                break;
            }
            address = t->toBase ? t->toBase(address) : nullptr;
        }
    }
    if (calls.empty()) {
        ++dropped_;
        Engine::Debug::LogWarning("Native message " + method + " dropped: scene object '" + target +
                                  "' has no handler of that name");
        return;
    }
    // Counts messages, not handlers, and does so before the calls, so a handler that throws still
    // leaves its message counted.
    ++delivered_;
    for (const Call& call : calls) {
        if (!call.component) continue;  // destroyed by an earlier handler
        Engine::Runtime::Guard("native message handler", [&] {
            call.method->invoke(call.address, call.method->argument ? &argument : nullptr);
        });
    }
}

}  // namespace Platform
