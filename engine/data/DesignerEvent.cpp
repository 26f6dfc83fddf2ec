/*
 * Runs the method calls bound in designer data, looking everything up by name at the moment of the
 * call. For each entry, Receiver turns the stored target into an object, FindMethod finds the
 * method and the address to call it on, and CallWithArgument converts the stored constant to the
 * parameter's type. No lookup result is kept between invocations, so edits to the call list take
 * effect at the next Invoke.
 */
#include "engine/data/DesignerEvent.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {
namespace {

/// The object the call's method is looked up on: the target itself, or its
/// component of the named type.
Object* Receiver(const DesignerEvent::Call& call) {
    Object* target = call.target.Get();
    if (!target || call.component.empty()) return target;
    const TypeInfo* wanted = TypeRegistry::Find(call.component);
    GameObject* go = dynamic_cast<GameObject*>(target);
    // A component target stands for its whole game object here, so a call may name a sibling
    // component.
    if (auto* c = dynamic_cast<Component*>(target)) go = c->gameObject();
    if (!wanted || !go) return nullptr;
    // The first match in component order wins, and a subclass of the named type counts as a match.
    for (auto& c : go->components())
        if (const TypeInfo* t = c->GetType(); t && t->IsAssignableTo(wanted)) return c.get();
    return nullptr;
}

/// The method of the call on the receiver's type (or a base), with the
/// receiver's address as that type; {null, null} when there is none.
std::pair<const MethodInfo*, void*> FindMethod(Object* receiver, const std::string& name) {
    const TypeInfo* dynamicType = receiver->GetType();
    if (!dynamicType || !dynamicType->fromObject) return {nullptr, nullptr};
    void* address = dynamicType->fromObject(receiver);
    // Goes from the most derived type upwards, so a method registered on a subclass hides a base
    // method of the same name.
    for (const TypeInfo* t = dynamicType; t && address; t = t->base) {
        for (const auto& m : t->methods)
            if (m.name == name) return {&m, address};
        // A base part may lie at another address than the whole object, so the pointer must move
        // along with the type.
        address = t->toBase ? t->toBase(address) : nullptr;
    }
    return {nullptr, nullptr};
}

/// Calls `method` with the call's constant argument converted to the method's argument type.
void CallWithArgument(const MethodInfo& method, void* address, const DesignerEvent::Argument& argument) {
    // Floats truncate toward zero, so 2.9 gives 2 and -2.9 gives -2.
    auto asInt = [&]() -> int64_t {
        if (std::holds_alternative<int>(argument)) return std::get<int>(argument);
        if (std::holds_alternative<float>(argument)) return static_cast<int64_t>(std::get<float>(argument));
        return 0;
    };
    if (!method.argument) {
        method.invoke(address, nullptr);
        return;
    }
    switch (method.argument->kind) {
        case ValueKind::Bool: {
            bool v = std::holds_alternative<bool>(argument) ? std::get<bool>(argument) : asInt() != 0;
            method.invoke(address, &v);
            return;
        }
        case ValueKind::Integer: {
            int v = static_cast<int>(asInt());
            method.invoke(address, &v);
            return;
        }
        case ValueKind::Float: {
            float v = std::holds_alternative<float>(argument) ? std::get<float>(argument) : static_cast<float>(asInt());
            method.invoke(address, &v);
            return;
        }
        case ValueKind::String: {
            std::string v = std::holds_alternative<std::string>(argument) ? std::get<std::string>(argument) : "";
            method.invoke(address, &v);
            return;
        }
        case ValueKind::Enum: {
            // Eight aligned bytes have room for an enum with an underlying type of up to 64 bits.
            alignas(8) unsigned char storage[8] = {};
            int64_t n = asInt();
            // A text constant is looked up as an enumerator name, and an unknown name gives 0.
            if (const TypeInfo* e = method.argument->TargetType(); e && std::holds_alternative<std::string>(argument))
                n = e->EnumValue(std::get<std::string>(argument)).value_or(0);
            method.argument->setEnum(storage, n);
            method.invoke(address, storage);
            return;
        }
        default: throw std::invalid_argument("method '" + method.name + "' takes an argument designer events cannot pass");
    }
}

}  // namespace

void DesignerEvent::Invoke() const {
    auto calls = calls_;  // a call may change this list
    for (const auto& call : calls) {
        Object* receiver = Receiver(call);
        if (!receiver) {
            Debug::LogWarning("Designer event: target of '" + call.method + "' is missing");
            continue;
        }
        auto [method, address] = FindMethod(receiver, call.method);
        if (!method) {
            Debug::LogWarning("Designer event: no method '" + call.method + "' on " +
                              (call.component.empty() ? receiver->name() : call.component));
            continue;
        }
        Runtime::Guard(call.method.c_str(), [&] { CallWithArgument(*method, address, call.argument); });
    }
    // Reached even when persistent calls were skipped, since those only continue the loop.
    listeners_.Invoke();
}

}  // namespace Engine
