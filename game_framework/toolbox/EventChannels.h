#pragma once
// Designer-asset event channels and the components that relay them to
// designer-bound events. Raising a channel without listeners does nothing.

#include <string>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"

namespace GameCore::Events {

namespace Channels {

class EventChannelBaseSO : public Engine::ScriptableObject {
public:
    /// A designer note.
    std::string description;
};

class VoidEventChannelSO : public EventChannelBaseSO {
public:
    Engine::Event<> OnEventRaised;
    void RaiseEvent() { OnEventRaised.Invoke(); }
};

class IntEventChannelSO : public EventChannelBaseSO {
public:
    Engine::Event<int> OnEventRaised;
    void RaiseEvent(int value) { OnEventRaised.Invoke(value); }
};

class TransformEventChannelSO : public EventChannelBaseSO {
public:
    Engine::Event<Engine::Transform*> OnEventRaised;
    void RaiseEvent(Engine::Transform* value) { OnEventRaised.Invoke(value); }
};

class BoolEventChannelSO : public Engine::ScriptableObject {
public:
    Engine::Event<bool> OnEventRaised;
    void RaiseEvent(bool value) { OnEventRaised.Invoke(value); }
};

class SceneObjectEventChannelSO : public Engine::ScriptableObject {
public:
    Engine::Event<Engine::GameObject*> OnEventRaised;
    void RaiseEvent(Engine::GameObject* value) { OnEventRaised.Invoke(value); }
};

}  // namespace Channels

/// A designer-bound event carrying an int: code listeners get the value; the
/// designer's persistent calls run with their own stored arguments.
class IntEvent {
public:
    Engine::DesignerEvent calls;
    Engine::Event<int> listeners;
    void Invoke(int value) const {
        calls.Invoke();
        listeners.Invoke(value);
    }
};

/// A designer-bound event carrying a bool, like IntEvent.
class BoolEvent {
public:
    Engine::DesignerEvent calls;
    Engine::Event<bool> listeners;
    void Invoke(bool value) const {
        calls.Invoke();
        listeners.Invoke(value);
    }
};

/// Relays a void channel to a designer event while enabled.
class VoidEventListener : public Engine::MonoBehaviour {
public:
    Engine::Ref<Channels::VoidEventChannelSO> _channel;
    Engine::DesignerEvent OnEventRaised;

    void OnEnable() override;
    void OnDisable() override;
    void Respond() { OnEventRaised.Invoke(); }

private:
    Engine::Ref<Channels::VoidEventChannelSO> subscribed;
};

/// Relays an int channel to a designer event while enabled.
class IntEventListener : public Engine::MonoBehaviour {
public:
    Engine::Ref<Channels::IntEventChannelSO> _channel;
    IntEvent OnEventRaised;

    void OnEnable() override;
    void OnDisable() override;
    void Respond(int value) { OnEventRaised.Invoke(value); }

private:
    Engine::Ref<Channels::IntEventChannelSO> subscribed;
};

}  // namespace GameCore::Events
