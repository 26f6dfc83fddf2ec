/*
 * Runs the method calls that a designer attached to an event, then the listeners added from code.
 * Each call names a target, perhaps a component type, a method and an argument. The receiver is
 * looked up first; the method is then searched by name through the registered types, and the
 * argument is converted to the kind the method takes.
 */
#include "engine/DesignerEvent.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/TypeRegistry.h"

namespace Engine {
namespace {

/// The object the call's method is looked up on: the target itself, or its
/// component of the named type.
Object* Receiver(const DesignerEvent::Call& call) {
    Object* target = call.target.Get();
    if (!target || call.component.empty()) return target;
    const TypeInfo* wanted = TypeRegistry::Find(call.component);
    // The target may be a game object or any component on one; either way the search covers the
    // components of the whole object.
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    if (!wanted || !go) return nullptr;
    // The first component in order that is of the wanted type, or derives from it, is taken.
    for (auto& c : go->components())
        if (const TypeInfo* t = c->GetType(); t && t->IsAssignableTo(wanted)) return c.get();
    return nullptr;
}

bool CallMethod(Object* receiver, const DesignerEvent::Call& call) {
    const TypeInfo* dynamicType = receiver->GetType();
    if (!dynamicType || !dynamicType->fromObject) return false;
    void* address = dynamicType->fromObject(receiver);
    // Walks from the actual type up to its bases, so a method registered on a derived type hides
    // one of the same name further up.
    for (const TypeInfo* t = dynamicType; t && address; t = t->base) {
        for (const auto& m : t->methods) {
            if (m.name != call.method) continue;
            if (!m.argument) {
                m.invoke(address, nullptr);
                return true;
            }
            // Each case puts the argument in a local of the exact type and passes its address. A
            // stored argument of another type gives false, zero or empty text; only Float also
            // accepts an integer, so 3 becomes 3.0.
            switch (m.argument->kind) {
                case ValueKind::Bool: {
                    bool v = std::holds_alternative<bool>(call.argument) && std::get<bool>(call.argument);
                    m.invoke(address, &v);
                    return true;
                }
                case ValueKind::Integer: {
                    int v = std::holds_alternative<int>(call.argument) ? std::get<int>(call.argument) : 0;
                    m.invoke(address, &v);
                    return true;
                }
                case ValueKind::Float: {
                    float v = std::holds_alternative<float>(call.argument) ? std::get<float>(call.argument)
                              : std::holds_alternative<int>(call.argument) ? static_cast<float>(std::get<int>(call.argument))
                                                                          : 0.0f;
                    m.invoke(address, &v);
                    return true;
                }
                case ValueKind::String: {
                    std::string v = std::holds_alternative<std::string>(call.argument) ? std::get<std::string>(call.argument) : "";
                    m.invoke(address, &v);
                    return true;
                }
                case ValueKind::Enum: {
                    alignas(8) unsigned char storage[8] = {};
                    int64_t n = std::holds_alternative<int>(call.argument) ? std::get<int>(call.argument) : 0;
                    // Enum arguments may be stored as a number or as a name. A name the type
                    // doesn't know becomes 0.
                    if (const TypeInfo* e = m.argument->TargetType(); e && std::holds_alternative<std::string>(call.argument))
                        n = e->EnumValue(std::get<std::string>(call.argument)).value_or(0);
                    m.argument->setEnum(storage, n);
                    m.invoke(address, storage);
                    return true;
                }
                default: return false;
            }
        }
        // A base part may lie at a different address inside the object, so the pointer must be
        // converted along with the type.
        address = t->toBase ? t->toBase(address) : nullptr;
    }
    return false;
}

}  // namespace

void DesignerEvent::Invoke() const {
    auto calls = calls_;  // a call may change this list
    for (const auto& call : calls) {
        // Looked up anew for each call, so a target removed by an earlier call is noticed and only
        // that call is skipped.
        Object* receiver = Receiver(call);
        if (!receiver) {
            Debug::LogWarning("Designer event: target of '" + call.method + "' is missing");
            continue;
        }
        bool called = false;
        Runtime::Guard(call.method.c_str(), [&] { called = CallMethod(receiver, call); });
        if (!called) Debug::LogWarning("Designer event: no method '" + call.method + "' on " + call.component);
    }
    listeners_.Invoke();
}

}  // namespace Engine
