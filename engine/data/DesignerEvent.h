#pragma once
// A designer-bound event list: persistent calls read from designer data (a
// target object, a component type, a method name and an optional constant
// argument), plus listeners added from code. Invoke runs the persistent calls
// first, in list order, then the code listeners. A call whose target is gone,
// or whose component or method cannot be found, logs a warning and is skipped.

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Engine {

class DesignerEvent {
public:
    using Argument = std::variant<std::monostate, bool, int, float, std::string>;
    struct Call {
        Ref<Object> target;  // a game object or a component
        std::string component;  // registered type name; empty: the target itself
        std::string method;
        Argument argument;
    };

    void AddListener(Delegate<void()> listener) { listeners_.Add(std::move(listener)); }
    void RemoveListener(const Delegate<void()>& listener) { listeners_.Remove(listener); }
    void RemoveAllListeners() { listeners_.Clear(); }
    void Invoke() const;

    std::vector<Call>& PersistentCalls() { return calls_; }
    const std::vector<Call>& PersistentCalls() const { return calls_; }
    int GetPersistentEventCount() const { return static_cast<int>(calls_.size()); }
    bool Empty() const { return calls_.empty() && !listeners_.HasHandlers(); }

private:
    std::vector<Call> calls_;
    Event<> listeners_;
};

}  // namespace Engine
